// What a page may send cannot end the process or outlive its document:
// modules that throw fail their call only, oversized calls and answers get a
// prompt error, and channels and parked messages end with the document that
// made them.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>

#include "bridge/answer.h"
#include "bridge/bridge.h"
#include "bridge/call_handler.h"
#include "bridge/channel.h"
#include "bridge/exception_barrier.h"
#include "bridge/json_reader.h"
#include "bridge/post_message_transport.h"
#include "bridge/protocol.h"
#include "bridge/scheme_transport.h"
#include "bridge/worker_pool.h"
#include "config/access_list.h"
#include "support/fake_web_view.h"

namespace zentario::bridge {
namespace {

using testing::FakeWebView;

// Twenty characters, the same length as the keys in the other bridge tests.
constexpr const char* kKey = "hostile-test-key-000";
constexpr const char* kApp = "https://app.zentario.ai/chat";

url::Url address(std::string_view text) { return *url::Url::parse(text); }

// Throws what its command names, on the calling thread or on a worker.
class ThrowingModule : public Module {
 public:
  // Without workers, rgba must not be called, since its handler dereferences workers_.
  explicit ThrowingModule(TaskRunner* workers = nullptr) : workers_(workers) {}
  std::string_view name() const override { return "image"; }
  // from_bytes, from_path and new throw on the calling thread through throw_for; rgba hands a
  // throwing task to the worker runner through spawn_answering, so its failure happens after
  // handle has returned.
  Commands commands() override {
    Commands commands;
    for (const char* command : {"from_bytes", "from_path", "new"}) {
      commands.emplace(command, [](const Invocation& call) { throw_for(call.command); });
    }
    commands.emplace("rgba", [this](const Invocation& call) {
      spawn_answering(*workers_, call, [] { throw std::runtime_error("worker fault"); });
    });
    return commands;
  }
  // std::bad_alloc, a std::runtime_error with a message, and an int that is no exception at all
  // cover the three text shapes: out of memory, the message, and no detail.
  static void throw_for(const std::string& command) {
    if (command == "from_bytes") throw std::bad_alloc();
    if (command == "from_path") throw std::runtime_error("module fault");
    if (command == "new") throw 42;
  }

 private:
  TaskRunner* workers_;
};

// A handler for app.zentario.ai and kKey with just the one module.
std::unique_ptr<CallHandler> handler_with(std::unique_ptr<Module> module) {
  std::vector<std::unique_ptr<Module>> modules;
  modules.push_back(std::move(module));
  return std::make_unique<CallHandler>(*config::make_access_list("app.zentario.ai"), kKey,
                                       OriginClassifier(address("https://app.zentario.ai/")),
                                       std::move(modules));
}

// Each case expects exactly one answer, and an error: the common prefix, then out of memory for
// bad_alloc, the message for runtime_error, and no suffix for the int 42.
TEST(ExceptionBarrier, AModuleThatThrowsFailsItsCallOnly) {
  auto handler = handler_with(std::make_unique<ThrowingModule>());
  struct Case {
    const char* command;
    const char* text;
  };
  const Case cases[] = {
      {"plugin:image|from_bytes", "the command failed: out of memory"},
      {"plugin:image|from_path", "the command failed: module fault"},
      {"plugin:image|new", "the command failed"},
  };
  for (const auto& c : cases) {
    std::vector<Answer> answers;
    handler->handle(CallRequest{c.command, 1, 2, kKey, address(kApp), Json::object(), {}},
                    std::make_shared<FakeWebView>(),
                    make_answer_sink([&](Answer a) { answers.push_back(std::move(a)); }));
    ASSERT_EQ(answers.size(), 1u) << c.command;
    EXPECT_FALSE(answers[0].ok()) << c.command;
    EXPECT_EQ(answers[0].value, Json(c.text)) << c.command;
  }
}

TEST(ExceptionBarrier, WorkerTasksThatThrowAnswerTheirCall) {
  std::mutex mutex;
  std::condition_variable done;
  std::optional<Answer> answer;
  {
    // One worker thread, so the tasks spawned later run after the throwing one and prove that the
    // thread survived it.
    WorkerPool workers(1);
    auto handler = handler_with(std::make_unique<ThrowingModule>(&workers));
    handler->handle(CallRequest{"plugin:image|rgba", 1, 2, kKey, address(kApp), Json::object(), {}},
                    std::make_shared<FakeWebView>(), make_answer_sink([&](Answer a) {
                      std::lock_guard lock(mutex);
                      answer = std::move(a);
                      done.notify_all();
                    }));
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return answer.has_value(); });
    // The pool goes on serving after a task that threw without a call.
    workers.spawn([] { throw std::bad_alloc(); });
    bool ran = false;
    // This task takes the mutex the test holds; the wait below releases it, which lets the task
    // run.
    workers.spawn([&] {
      std::lock_guard inner(mutex);
      ran = true;
      done.notify_all();
    });
    done.wait(lock, [&] { return ran; });
  }
  // The block has ended and the pool is gone, so the answer was delivered before shutdown.
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->value, Json("the command failed: worker fault"));
}

// A bridge whose module throws on both transports.
class BridgeBarrierTest : public ::testing::Test {
 protected:
  // The same ThrowingModule behind a full Bridge, so both transports meet the same failures.
  BridgeBarrierTest() {
    std::vector<std::unique_ptr<Module>> modules;
    modules.push_back(std::make_unique<ThrowingModule>());
    bridge_ = std::make_unique<Bridge>(*config::make_access_list("app.zentario.ai"), kKey,
                                       address("https://app.zentario.ai/"), std::move(modules));
  }
  std::shared_ptr<FakeWebView> view_ = std::make_shared<FakeWebView>();
  std::unique_ptr<Bridge> bridge_;
};

TEST_F(BridgeBarrierTest, BothTransportsAnswerTheFailure) {
  std::vector<host::SchemeResponse> responses;
  // On the scheme transport the command is percent-encoded in the path (%3A for the colon, %7C for
  // the bar), and the callback id, error id and key travel as headers.
  bridge_->handle_scheme_request(
      view_,
      host::SchemeRequest{"POST",
                          "ipc://localhost/plugin%3Aimage%7Cfrom_bytes",
                          {{"Content-Type", "application/json"},
                           {"Origin", "https://app.zentario.ai"},
                           {"Zentario-Callback", "11"},
                           {"Zentario-Error", "22"},
                           {"Zentario-Invoke-Key", kKey}},
                          "{}",
                          "main"},
      [&](host::SchemeResponse r) { responses.push_back(std::move(r)); });
  // One response whose body is the failure as a JSON string.
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_EQ(responses[0].body, R"("the command failed: out of memory")");

  std::vector<std::string> replies;
  // On the message transport the key is a field of the body itself, and the reply names the error
  // id 2 with the failure text.
  bridge_->handle_page_message(
      view_,
      R"({"cmd":"plugin:image|from_path","callback":1,"error":2,"payload":{},"__ZENTARIO_INVOKE_KEY__":")" +
          std::string(kKey) + "\"}",
      address(kApp), [&](std::string data) { replies.push_back(std::move(data)); });
  EXPECT_EQ(replies, std::vector<std::string>{
                         R"({"callback":2,"value":"the command failed: module fault"})"});
}

TEST_F(BridgeBarrierTest, AMessageOverTheLimitIsRefusedToItsCallAtOnce) {
  const std::string key = std::string(",\"__ZENTARIO_INVOKE_KEY__\":\"") + kKey + "\"}";
  // The payload string alone is kMaxPayloadBytes long, so with the envelope around it the whole
  // text is over the limit, and the call is refused without running.
  const std::string big(kMaxPayloadBytes, 'x');
  const std::string text =
      R"({"cmd":"plugin:app|name","callback":7,"error":8,"payload":{"t":")" + big + "\"}" + key;
  std::vector<std::string> replies;
  bridge_->handle_page_message(view_, text, address(kApp),
                               [&](std::string data) { replies.push_back(std::move(data)); });
  ASSERT_EQ(replies.size(), 1u);
  // The refusal goes to error id 8 and begins by naming the JSON text's size.
  EXPECT_EQ(replies[0].rfind("{\"callback\":8,\"value\":\"JSON text of ", 0), 0u) << replies[0];
  EXPECT_NE(replies[0].find("is larger than the limit of 33554432 bytes"), std::string::npos);

  // Without the right key, or without an error id, it only goes to the console.
  replies.clear();
  // The same oversized text with a wrong key and no error field.
  const std::string wrong = R"({"cmd":"x","callback":7,"error":8,"p":")" + big +
                            R"(","__ZENTARIO_INVOKE_KEY__":"not-the-key"})";
  bridge_->handle_page_message(view_, wrong, address(kApp),
                               [&](std::string data) { replies.push_back(std::move(data)); });
  ASSERT_EQ(replies.size(), 1u);
  // Only a console reply, with no callback id, so a sender without the key learns nothing through
  // its callbacks.
  EXPECT_EQ(replies[0].rfind("{\"console\":", 0), 0u);
}

// Only the top-level error and key count: copies nested in the payload, even inside strings
// holding brackets, are ignored; a quoted number, 4294967296 (one past the 32-bit range),
// unterminated text, a top-level array and empty text give nothing, and a key with an escaped
// quote is not taken though its error id still is.
TEST(CallEnvelope, ReadsTheTopLevelIdsAndKeyOnly) {
  struct Case {
    const char* text;
    std::optional<std::uint32_t> error;
    std::optional<std::string> key;
  };
  const Case cases[] = {
      {R"({"error":5,"__ZENTARIO_INVOKE_KEY__":"k"})", 5, "k"},
      {R"( { "payload" : {"error":1,"x":["]",{"__ZENTARIO_INVOKE_KEY__":"no"}]}, "error" : 9 ,)"
       R"("__ZENTARIO_INVOKE_KEY__" : "k2" } )",
       9, "k2"},
      {R"({"error":"5"})", std::nullopt, std::nullopt},
      {R"({"error":4294967296})", std::nullopt, std::nullopt},
      {R"({"a":"unterminated)", std::nullopt, std::nullopt},
      {R"([{"error":5}])", std::nullopt, std::nullopt},
      {R"({"error":3,"__ZENTARIO_INVOKE_KEY__":"k\"q"})", 3, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const CallEnvelope envelope = read_call_envelope(c.text);
    EXPECT_EQ(envelope.error, c.error) << c.text;
    EXPECT_EQ(envelope.invoke_key, c.key) << c.text;
  }
}

TEST(AnswerLimits, OversizedAnswersBecomeErrorsOnBothTransports) {
  // Raw bytes become a list of decimal numbers, so each 'a' turns into 97 and a comma, three
  // characters; a third of kMaxMessageAnswerBytes in bytes therefore yields about the limit in
  // text plus the wrapping, which is over it.
  const Answer big{Answer::Kind::Raw, nullptr,
                   std::string(protocol::kMaxMessageAnswerBytes / 3, 'a')};
  const std::string data = message_answer_data(1, 2, big);
  // The oversized answer is turned into an error for the error id 2, not delivered to callback 1.
  EXPECT_EQ(data.rfind("{\"callback\":2,\"value\":\"the answer of ", 0), 0u);
  EXPECT_NE(data.find("larger than the limit of 67108864 bytes"), std::string::npos);
  const std::string script = message_answer_script(1, 2, big);
  EXPECT_EQ(script.rfind("window.__ZENTARIO_INTERNALS__.runCallback(2, \"the answer of ", 0), 0u);

  const Answer small{Answer::Kind::Raw, nullptr, std::string(3, 'a')};
  // Under the limit, raw bytes go to callback 1 as a bytes array of numbers.
  EXPECT_EQ(message_answer_data(1, 2, small), R"({"callback":1,"bytes":[97,97,97]})");

  // Scheme answers have their own, larger limit; one byte over makes the body a JSON string naming
  // both sizes.
  const auto response = answer_response(
      Answer{Answer::Kind::Raw, nullptr, std::string(protocol::kMaxSchemeAnswerBytes + 1, 'b')});
  EXPECT_EQ(response.body,
            "\"the answer of 268435457 bytes is larger than the limit of "
            "268435456 bytes\"");
  bool error_outcome = false;
  // Looks through every header; the last one named kResponseHeader decides the outcome.
  for (const auto& [name, value] : response.headers) {
    if (name == protocol::kResponseHeader) error_outcome = value == "error";
  }
  EXPECT_TRUE(error_outcome);
}

// Channels made in one document reach nothing once the view shows another.
TEST(DocumentGenerations, ChannelsAndParkedMessagesEndWithTheirDocument) {
  auto view = std::make_shared<FakeWebView>();
  auto store = std::make_shared<ChannelStore>();
  auto documents = std::make_shared<DocumentGenerations>();
  // Each advance starts a new document for that view; a channel made with documents is current
  // only until the next advance on its own view.
  documents->advance(*view);
  const Channel old_channel(1, make_channel_target(view, store, documents));
  ASSERT_TRUE(old_channel.current());
  // Ten thousand letters are over the 8192-byte inline size, so the message is parked: the store
  // holds one entry and one fetch script is written.
  ASSERT_TRUE(old_channel.send(Json(std::string(10000, 'p'))));  // parked
  ASSERT_EQ(store->size(), 1u);

  documents->advance(*view);  // a reload
  // Advancing and forgetting are separate calls; forget drops this view's parked messages, which
  // is why the store is empty below.
  store->forget(*view);
  EXPECT_FALSE(old_channel.current());
  EXPECT_FALSE(old_channel.send(Json("for the old page")));
  EXPECT_FALSE(old_channel.send_raw("bytes"));
  old_channel.close();
  // Still just the fetch script from before the reload: the old channel wrote nothing afterwards,
  // not even on close.
  EXPECT_EQ(view->scripts().size(), 1u);
  EXPECT_EQ(store->size(), 0u);

  const Channel new_channel(2, make_channel_target(view, store, documents));
  EXPECT_TRUE(new_channel.send(Json("for the new page")));
  EXPECT_EQ(view->scripts().size(), 2u);
  // Another view's documents are its own.
  auto other = std::make_shared<FakeWebView>();
  const Channel other_channel(3, make_channel_target(other, store, documents));
  // Advancing view ends new_channel only; other_channel belongs to another view and stays current.
  documents->advance(*view);
  EXPECT_TRUE(other_channel.current());
  EXPECT_FALSE(new_channel.current());
}

TEST(DocumentGenerations, TheBridgeEndsChannelsWhenTheHostReportsANewDocument) {
  std::optional<Channel> kept;
  // Keeper copies the channel argument out of the listen call so the test can still check it after
  // the call has been answered.
  struct Keeper : Module {
    std::optional<Channel>* kept;
    std::string_view name() const override { return "event"; }
    Commands commands() override {
      return {{"listen", [this](const Invocation& call) {
                 *kept = *call.args.channel("handler");
                 call.answer.resolve(nullptr);
               }}};
    }
  };
  auto keeper = std::make_unique<Keeper>();
  keeper->kept = &kept;
  std::vector<std::unique_ptr<Module>> modules;
  modules.push_back(std::move(keeper));
  Bridge bridge(*config::make_access_list("app.zentario.ai"), kKey,
                address("https://app.zentario.ai/"), std::move(modules));
  host::WebViewHooks hooks;
  bridge.install_hooks(hooks);
  auto view = std::make_shared<FakeWebView>();
  // The first document_started opens the document the channel is made in; the second, below, ends
  // it, which the bridge sees through the hooks it installed.
  hooks.document_started(view);
  hooks.page_message(
      view,
      R"({"cmd":"plugin:event|listen","callback":1,"error":2,"payload":{"handler":"__CHANNEL__:9"},)"
      R"("__ZENTARIO_INVOKE_KEY__":")" +
          std::string(kKey) + "\"}",
      address(kApp), [](std::string) {});
  ASSERT_TRUE(kept.has_value());
  EXPECT_TRUE(kept->current());
  hooks.document_started(view);
  EXPECT_FALSE(kept->current());
}

TEST(ParkedMessages, BoundedInTotalSizeAndAge) {
  auto now = ChannelStore::Clock::time_point{};
  // A 100-byte total and a 60-second age limit, with a clock the test moves by hand.
  ChannelStore store(ParkingLimits{100, std::chrono::seconds(60)}, [&] { return now; });
  auto view = std::make_shared<FakeWebView>();
  const Answer message{Answer::Kind::Raw, nullptr, "m"};
  // A message larger than the whole budget is refused outright.
  EXPECT_FALSE(store.park(message, 101).has_value());  // alone over the limit
  const auto first = store.park(message, 60, view.get());
  now += std::chrono::seconds(1);
  // 60 and 40 fill the budget of 100 exactly.
  const auto second = store.park(message, 40, view.get());
  ASSERT_TRUE(first && second);
  // The oldest makes room.
  const auto third = store.park(message, 30, view.get());
  ASSERT_TRUE(third.has_value());
  EXPECT_FALSE(store.take(*first).has_value());
  // Only the view it was parked for may take it.
  auto other = std::make_shared<FakeWebView>();
  // A take by another view fails and leaves the message in place, since the right view then still
  // gets it.
  EXPECT_FALSE(store.take(*second, other.get()).has_value());
  EXPECT_TRUE(store.take(*second, view.get()).has_value());
  // Messages nobody fetched go after a minute.
  now += std::chrono::seconds(60);
  EXPECT_FALSE(store.take(*third, view.get()).has_value());
  // Expired messages are removed, so the store ends empty.
  EXPECT_EQ(store.size(), 0u);
}

}  // namespace
}  // namespace zentario::bridge
