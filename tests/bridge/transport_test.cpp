// Both transports: reading scheme requests (every malformed form gets its
// plain-text answer), answer shapes, and the message channel, whose page
// address is the frame that really sent the message.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "bridge/bridge.h"
#include "bridge/post_message_transport.h"
#include "bridge/scheme_transport.h"
#include "bridge/worker_pool.h"
#include "config/access_list.h"
#include "support/fake_web_view.h"
#include "support/runners.h"
#include "test_modules.h"

namespace zentario::bridge {
namespace {

using testing::FakeWebView;
using testing::QueuedDispatcher;
using testing::RecordingModule;
using testing::WorkerModule;

// The invoke key the bridges here are built with and that post() and message() send. The tests
// show that a request or message carrying any other key gets no answer.
constexpr const char* kKey = "transport-test-key-0";

// Dereferences the parse result unchecked, so only valid address literals may be passed.
url::Url address(std::string_view text) { return *url::Url::parse(text); }

// Builds a well-formed POST scheme request. The default command is the percent-encoded form of
// plugin:notification|notify (%3A is ':' and %7C is '|'), with callback id 11, error id 22 and the
// application's origin.
host::SchemeRequest post(std::string command = "plugin%3Anotification%7Cnotify") {
  return host::SchemeRequest{"POST",
                             "ipc://localhost/" + command,
                             {{"Content-Type", "application/json"},
                              {"Origin", "https://app.zentario.ai"},
                              {"Zentario-Callback", "11"},
                              {"Zentario-Error", "22"},
                              {"Zentario-Invoke-Key", kKey}},
                             "{}",
                             "main"};
}

// Drops every header whose name matches exactly, case included, and returns the changed copy.
host::SchemeRequest without(host::SchemeRequest request, std::string_view name) {
  std::erase_if(request.headers, [&](const auto& h) { return h.first == name; });
  return request;
}

// Leaves the header once, at the end. Since matching is exact, giving a header under a differently
// cased name needs a separate without() of the original, as ReadsAGoodRequest does for
// content-type.
host::SchemeRequest with(host::SchemeRequest request, std::string_view name, std::string value) {
  request = without(std::move(request), name);
  request.headers.emplace_back(std::string(name), std::move(value));
  return request;
}

// Gives the first exact-name match, or nullopt, so tests can expect nullopt for a header that must
// be absent.
std::optional<std::string> header(const host::SchemeResponse& response, std::string_view name) {
  for (const auto& [key, value] : response.headers) {
    if (key == name) return value;
  }
  return std::nullopt;
}

TEST(SchemeReader, ReadsAGoodRequest) {
  // The query and fragment after the path must not become part of the command.
  auto request = post("plugin%3Aapp%7Cname?ignored#too");
  request.body = R"({"a":[1,2]})";
  const auto call = read_scheme_request(request);
  ASSERT_TRUE(call.ok()) << call.error();
  EXPECT_EQ(call->command, "plugin:app|name");
  EXPECT_EQ(call->callback, 11u);
  EXPECT_EQ(call->error, 22u);
  EXPECT_EQ(call->invoke_key, kKey);
  // The page address is the Origin header parsed, whose href gains the trailing slash.
  EXPECT_EQ(call->page_address.href(), "https://app.zentario.ai/");
  EXPECT_EQ(std::get<Json>(call->arguments), (Json{{"a", {1, 2}}}));
  // No header handed on to the modules may hold the invoke key's value.
  for (const auto& [name, value] : call->headers) {
    EXPECT_NE(value, kKey) << name << " carries the invoke key to the modules";
  }
  // Five headers were sent. With the key's header dropped, four remain.
  EXPECT_EQ(call->headers.size(), 4u);

  // No content type, or octet-stream: the body as bytes.
  for (auto raw :
       {without(post(), "Content-Type"),
        with(without(post(), "Content-Type"), "content-type", "Application/Octet-Stream")}) {
    // The length-2 constructor keeps the NUL byte that a plain literal would stop at, and 0xFF is
    // no valid UTF-8. The bytes must arrive unchanged either way.
    raw.body = std::string("\0\xff", 2);
    const auto bytes = read_scheme_request(raw);
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    EXPECT_EQ(std::get<std::string>(bytes->arguments), std::string("\0\xff", 2));
  }
}

// %zz is no valid escape, so it stays as text. %FF decodes to a byte that is not UTF-8 and is
// replaced by U+FFFD. Both the ipc scheme and the http ipc.localhost form give the same command,
// and an absent path gives an empty one.
TEST(SchemeReader, CommandIsThePercentDecodedPathWithInvalidUtf8Replaced) {
  EXPECT_EQ(command_from_uri("ipc://localhost/plugin%3Aapp%7Cname"), "plugin:app|name");
  EXPECT_EQ(command_from_uri("http://ipc.localhost/plugin%3Aapp%7Cname"), "plugin:app|name");
  EXPECT_EQ(command_from_uri("ipc://localhost/a%2Fb%20c%zz"), "a/b c%zz");
  EXPECT_EQ(command_from_uri("ipc://localhost/%FFx"), "\xEF\xBF\xBDx");
  EXPECT_EQ(command_from_uri("ipc://localhost/"), "");
  EXPECT_EQ(command_from_uri("ipc://localhost"), "");
}

// Each case spoils one header of a good request and expects its exact text. Non-ASCII or control
// characters fail as "must be a string". "null" is a string but no URL. 4294967296, one past the
// largest 32-bit unsigned value, is refused like "-1". Known but unsupported media types are named
// without their parameters, while malformed ones are "unknown".
TEST(SchemeReader, MalformedRequestsGetTheirTexts) {
  struct Case {
    host::SchemeRequest request;
    const char* text;
  } cases[] = {
      {without(post(), "Zentario-Invoke-Key"), "missing Zentario-Invoke-Key header"},
      {without(post(), "Origin"), "missing Origin header"},
      {without(post(), "Zentario-Callback"), "missing Zentario-Callback header"},
      {without(post(), "Zentario-Error"), "missing Zentario-Error header"},
      {with(post(), "Origin", "caf\xC3\xA9"), "Origin header value must be a string"},
      {with(post(), "Zentario-Invoke-Key", "a\nb"),
       "Zentario-Invoke-Key header value must be a string"},
      {with(post(), "Zentario-Callback", "\x01"),
       "Zentario-Callback header value must be a string"},
      {with(post(), "Origin", "null"), "Origin header is not a valid URL"},
      {with(post(), "Origin", "/relative"), "Origin header is not a valid URL"},
      {with(post(), "Origin", ""), "Origin header is not a valid URL"},
      {with(post(), "Zentario-Callback", "abc"),
       "Zentario-Callback header value must be a numeric string"},
      {with(post(), "Zentario-Callback", ""),
       "Zentario-Callback header value must be a numeric string"},
      {with(post(), "Zentario-Callback", "-1"),
       "Zentario-Callback header value must be a numeric string"},
      {with(post(), "Zentario-Callback", "4294967296"),
       "Zentario-Callback header value must be a numeric string"},
      {with(post(), "Zentario-Error", "1.5"),
       "Zentario-Error header value must be a numeric string"},
      {with(post(), "Content-Type", "text/plain"), "content type text/plain is not implemented"},
      {with(post(), "Content-Type", "multipart/form-data; boundary=x"),
       "content type multipart/form-data is not implemented"},
      {with(post(), "Content-Type", "garbage"), "unknown content type"},
      {with(post(), "Content-Type", "/json"), "unknown content type"},
      {with(post(), "Content-Type", "application/"), "unknown content type"},
      {with(post(), "Content-Type", "app lication/json"), "unknown content type"},
      {with(post(), "Content-Type", ""), "unknown content type"},
  };
  // The assert stops at a case that reads as ok, so error() is only asked of failed reads.
  for (const auto& c : cases) {
    const auto call = read_scheme_request(c.request);
    ASSERT_FALSE(call.ok()) << c.text;
    EXPECT_EQ(call.error(), c.text);
  }
}

// The bodies are empty, unclosed, single-quoted, trailing-comma, holding an invalid UTF-8 byte,
// and nested 600 deep. Each must fail with a text of its own, without the JSON library's exception
// prefix.
TEST(SchemeReader, BadJsonBodiesGiveTheReadersText) {
  const std::string bodies[] = {"",
                                "{",
                                "{'a':1}",
                                "[1,]",
                                "{\"a\":\"\xff\"}",
                                std::string(600, '[') + std::string(600, ']')};
  for (const auto& body : bodies) {
    auto request = post();
    request.body = body;
    const auto call = read_scheme_request(request);
    ASSERT_FALSE(call.ok()) << body.substr(0, 20);
    EXPECT_FALSE(call.error().empty());
    EXPECT_EQ(call.error().find("[json.exception"), std::string::npos) << call.error();
  }
  auto deep = post();
  deep.body = std::string(600, '[') + std::string(600, ']');
  // 600 levels are over the limit of 512, and the text states that limit.
  EXPECT_EQ(read_scheme_request(deep).error(), "JSON nesting is deeper than 512 levels");
  // Brackets inside strings are not nesting.
  deep.body = "[\"" + std::string(600, '[') + "\"]";
  EXPECT_TRUE(read_scheme_request(deep).ok());
}

TEST(SchemeReader, A64MegabyteBodyIsRefusedWithAClearText) {
  // Without a Content-Type the body is read as bytes, so this refusal comes from the size check
  // and not from JSON parsing.
  auto request = without(post(), "Content-Type");
  // 64 << 20 is 67108864 bytes, twice the 33554432-byte limit named in the expected text.
  request.body.assign(std::size_t{64} << 20, 'x');
  const auto call = read_scheme_request(request);
  ASSERT_FALSE(call.ok());
  EXPECT_EQ(call.error(),
            "request body of 67108864 bytes is larger than the limit of 33554432 bytes");
}

// A bridge that admits the application host, knows kKey and the application address, and holds one
// RecordingModule named notification with the command notify. seen_ shows which calls reached the
// module.
class BridgeTest : public ::testing::Test {
 protected:
  BridgeTest() : seen_(std::make_shared<std::vector<std::string>>()) {
    std::vector<std::unique_ptr<Module>> modules;
    modules.push_back(std::make_unique<RecordingModule>("notification",
                                                        std::vector<std::string>{"notify"}, seen_));
    bridge_ = std::make_unique<Bridge>(*config::make_access_list("app.zentario.ai"), kKey,
                                       address("https://app.zentario.ai/"), std::move(modules));
  }

  // Gathers every response passed to the responder. The tests check them right after the call, so
  // they count on these answers being given before it returns.
  std::vector<host::SchemeResponse> serve(host::SchemeRequest request) {
    std::vector<host::SchemeResponse> responses;
    bridge_->handle_scheme_request(view_, std::move(request),
                                   [&](host::SchemeResponse r) { responses.push_back(r); });
    return responses;
  }

  // Tests can kill this view or replace it with a fresh one.
  std::shared_ptr<FakeWebView> view_ = std::make_shared<FakeWebView>();
  std::shared_ptr<std::vector<std::string>> seen_;
  std::unique_ptr<Bridge> bridge_;
};

// A permitted command answers 200 with outcome "ok" and the module's JSON. A command the access
// list refuses, or an unknown plugin, still answers 200, but with outcome "error" and a JSON
// string. OPTIONS answers 200 with an empty body and no content type. Any other method, lower-case
// "put" included, gets 405, and a malformed request gets 400.
TEST_F(BridgeTest, EveryAnswerCarriesCorsAndTheRightShape) {
  struct Case {
    host::SchemeRequest request;
    int status;
    std::optional<std::string> outcome;
    std::optional<std::string> type;
    std::string body;
  };
  host::SchemeRequest options = post();
  options.method = "OPTIONS";
  host::SchemeRequest get = post();
  get.method = "GET";
  host::SchemeRequest put = post();
  put.method = "put";
  const Case cases[] = {
      {post(), 200, "ok", "application/json", R"({"command":"notify","module":"notification"})"},
      {post("plugin%3Aopener%7Copen_url"), 200, "error", "application/json",
       "\"Command plugin:opener|open_url not allowed by ACL\""},
      {post("plugin%3Atray%7Cnew"), 200, "error", "application/json", "\"plugin tray not found\""},
      {options, 200, std::nullopt, std::nullopt, ""},
      {get, 405, std::nullopt, "text/plain", "only POST and OPTIONS are allowed"},
      {put, 405, std::nullopt, "text/plain", "only POST and OPTIONS are allowed"},
      {without(post(), "Origin"), 400, std::nullopt, "text/plain", "missing Origin header"},
  };
  for (const auto& c : cases) {
    const auto responses = serve(c.request);
    // Every request, good or bad, gets exactly one response.
    ASSERT_EQ(responses.size(), 1u) << c.body;
    const auto& r = responses[0];
    EXPECT_EQ(r.status, c.status) << c.body;
    EXPECT_EQ(header(r, "Zentario-Response"), c.outcome) << c.body;
    EXPECT_EQ(header(r, "Content-Type"), c.type) << c.body;
    EXPECT_EQ(r.body, c.body);
    EXPECT_EQ(header(r, "Access-Control-Allow-Origin"), "*") << c.body;
    EXPECT_EQ(header(r, "Access-Control-Expose-Headers"), "Zentario-Response") << c.body;
  }
  // Only the OPTIONS answer is checked for allowing all request headers.
  EXPECT_EQ(header(serve(options)[0], "Access-Control-Allow-Headers"), "*");
}

TEST_F(BridgeTest, GoneViewAndWrongKey) {
  // With the view gone, the request is answered in plain text and never reaches the module.
  view_->kill();
  auto responses = serve(post());
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_EQ(responses[0].body, "failed to acquire webview reference");
  EXPECT_EQ(header(responses[0], "Content-Type"), "text/plain");

  // A live view again, so the wrong key is the only fault: no response at all, and the module sees
  // no call.
  view_ = std::make_shared<FakeWebView>();
  EXPECT_TRUE(serve(with(post(), "Zentario-Invoke-Key", "wrong")).empty());
  EXPECT_TRUE(seen_->empty());
}

TEST_F(BridgeTest, RawAnswersAreOctetStreams) {
  // A raw answer's bytes, NUL included, pass through unchanged under octet-stream with outcome
  // "ok".
  const auto answer = answer_response(Answer{Answer::Kind::Raw, nullptr, std::string("\0\1", 2)});
  EXPECT_EQ(header(answer, "Content-Type"), "application/octet-stream");
  EXPECT_EQ(header(answer, "Zentario-Response"), "ok");
  EXPECT_EQ(answer.body, std::string("\0\1", 2));
}

// Message-channel text for a call with callback 11, error 22 and channel id header 5. The key
// travels in __ZENTARIO_INVOKE_KEY__, and a wrong one can be given.
std::string message(std::string_view command, std::string_view key = kKey) {
  return Json{{"cmd", command},
              {"callback", 11},
              {"error", 22},
              {"payload", Json::object()},
              {"options", {{"headers", {{"zentario-channel-id", "5"}}}}},
              {"__ZENTARIO_INVOKE_KEY__", key}}
      .dump();
}

// Without a reply function, answers run in the view as runCallback scripts: success goes to id 11
// with the module's JSON, failure to id 22 with a JSON string.
TEST_F(BridgeTest, MessageChannelAnswersRunTheCallbackRegistry) {
  bridge_->handle_page_message(view_, message("plugin:notification|notify"),
                               address("https://app.zentario.ai/chat"));
  bridge_->handle_page_message(view_, message("plugin:tray|new"),
                               address("https://app.zentario.ai/chat"));
  const auto scripts = view_->scripts();
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_EQ(scripts[0],
            "window.__ZENTARIO_INTERNALS__.runCallback(11, "
            R"({"command":"notify","module":"notification"});)");
  EXPECT_EQ(scripts[1],
            R"(window.__ZENTARIO_INTERNALS__.runCallback(22, "plugin tray not found");)");
}

// The frame's own address decides access. A foreign site, and even the application's host over
// http, is refused, though the view's application address is permitted.
TEST_F(BridgeTest, CrossOriginFrameIsClassifiedByItsOwnAddress) {
  // The top-level document is the application; the message comes from an
  // embedded frame of another site, which must not pass as the application.
  for (const char* frame :
       {"https://ads.example/frame", "https://abc.supabase.co/", "http://app.zentario.ai/"}) {
    bridge_->handle_page_message(view_, message("plugin:notification|notify"), address(frame));
  }
  const auto scripts = view_->scripts();
  ASSERT_EQ(scripts.size(), 3u);
  for (const auto& script : scripts) {
    EXPECT_EQ(script,
              "window.__ZENTARIO_INTERNALS__.runCallback(22, "
              "\"Command plugin:notification|notify not allowed by ACL\");");
  }
  // The refused calls never reach the module.
  EXPECT_TRUE(seen_->empty());
}

// Neither a wrong key nor a missing one yields a script or a module call.
TEST_F(BridgeTest, WrongOrMissingKeyOnTheMessageChannelNeverAnswers) {
  bridge_->handle_page_message(view_, message("plugin:notification|notify", "nope"),
                               address("https://app.zentario.ai/"));
  Json no_key = Json::parse(message("plugin:notification|notify"));
  no_key.erase("__ZENTARIO_INVOKE_KEY__");
  bridge_->handle_page_message(view_, no_key.dump(), address("https://app.zentario.ai/"));
  EXPECT_TRUE(view_->scripts().empty());
  EXPECT_TRUE(seen_->empty());
}

TEST_F(BridgeTest, UnparsableMessagesGoToTheConsole) {
  // These are, in order: not JSON, not an object, no cmd, cmd not a string, negative callback,
  // error id past 32 bits, options not an object, and a header value that is an object.
  const std::string texts[] = {
      "not json",
      "[]",
      R"({"callback":1,"error":2})",
      R"({"cmd":5,"callback":1,"error":2})",
      R"({"cmd":"x","callback":-1,"error":2})",
      R"({"cmd":"x","callback":1,"error":4294967296})",
      R"({"cmd":"x","callback":1,"error":2,"options":[]})",
      R"({"cmd":"x","callback":1,"error":2,"options":{"headers":{"a":{}}}})"};
  for (const auto& text : texts) {
    // A fresh view per text makes the count of one script per text exact.
    view_->kill();
    view_ = std::make_shared<FakeWebView>();
    bridge_->handle_page_message(view_, text, address("https://app.zentario.ai/"));
    const auto scripts = view_->scripts();
    ASSERT_EQ(scripts.size(), 1u) << text;
    // The script must start with console.error(" and must never run a callback, since the call was
    // never read.
    EXPECT_EQ(scripts[0].rfind("console.error(\"", 0), 0u) << scripts[0];
    EXPECT_EQ(scripts[0].find("runCallback"), std::string::npos) << text;
  }
}

TEST_F(BridgeTest, WithAReplyAnswersGoBackToThePostingFrameAsData) {
  // A child frame's answers cannot run as scripts in the view (they would run
  // in the top document), so they go to the host's reply as data.
  std::vector<std::string> replies;
  // With a reply function, every answer goes to it as JSON data and none runs as a script in the
  // view.
  const auto reply = [&](std::string data) { replies.push_back(std::move(data)); };
  bridge_->handle_page_message(view_, message("plugin:notification|notify"),
                               address("https://app.zentario.ai/"), reply);
  bridge_->handle_page_message(view_, message("plugin:notification|notify"),
                               address("https://ads.example/frame"), reply);
  bridge_->handle_page_message(view_, "not json", address("https://ads.example/frame"), reply);
  bridge_->handle_page_message(view_, message("plugin:notification|notify", "nope"),
                               address("https://app.zentario.ai/"), reply);
  // Four messages give three replies: the app frame's answer, the foreign frame's refusal and the
  // console text for "not json". The wrong key gets nothing.
  EXPECT_TRUE(view_->scripts().empty());
  ASSERT_EQ(replies.size(), 3u);
  EXPECT_EQ(Json::parse(replies[0]),
            Json::parse(R"({"callback":11,"value":{"command":"notify","module":"notification"}})"));
  EXPECT_EQ(Json::parse(replies[1]),
            Json::parse(R"({"callback":22,)"
                        R"("value":"Command plugin:notification|notify not allowed by ACL"})"));
  EXPECT_TRUE(Json::parse(replies[2])["console"].is_string()) << replies[2];
}

// Values go to the callback id under "value" and errors to the error id. Raw bytes become a
// "bytes" array of unsigned values (0xFF is 255, and an empty body gives []), and Value holds JSON
// null as null.
TEST(MessageAnswerData, CarriesValuesBytesAndErrors) {
  const struct {
    Answer answer;
    const char* data;
  } cases[] = {
      {Answer{Answer::Kind::Value, Json{{"a", "\u00e9\n"}}, {}},
       R"({"callback":1,"value":{"a":"\u00e9\n"}})"},
      {Answer{Answer::Kind::Value, nullptr, {}}, R"({"callback":1,"value":null})"},
      {Answer{Answer::Kind::Raw, nullptr, std::string("\0\xff\x07", 3)},
       R"({"callback":1,"bytes":[0,255,7]})"},
      {Answer{Answer::Kind::Raw, nullptr, ""}, R"({"callback":1,"bytes":[]})"},
      {Answer{Answer::Kind::Error, "no", {}}, R"({"callback":2,"value":"no"})"},
  };
  for (const auto& c : cases) {
    const std::string data = message_answer_data(1, 2, c.answer);
    EXPECT_EQ(Json::parse(data), Json::parse(c.data)) << data;
  }
  EXPECT_EQ(Json::parse(console_error_data("bad \"x\"")),
            Json::parse(R"({"console":"bad \"x\""})"));
}

TEST(MessageChannelParse, ReadsHeadersAndRawPayloads) {
  // A payload array of numbers within 0 to 255 reads as raw bytes. Header values become strings,
  // so the number 3 reads as "3", and the other option does not become a header.
  const auto call = parse_page_message(
      R"({"cmd":"c","callback":1,"error":2,"payload":[0,255,7],)"
      R"("options":{"headers":{"zentario-channel-id":"5","n":3},"customProtocolIpcBlocked":true},)"
      R"("__ZENTARIO_INVOKE_KEY__":"k"})",
      address("https://app.zentario.ai/"));
  ASSERT_TRUE(call.ok()) << call.error();
  EXPECT_EQ(std::get<std::string>(call->arguments), std::string("\0\xff\x07", 3));
  EXPECT_EQ(call->headers, (host::Headers{{"n", "3"}, {"zentario-channel-id", "5"}}));
  EXPECT_EQ(call->invoke_key, "k");

  // 256 is past a byte, so this array stays JSON arguments.
  const auto json = parse_page_message(R"({"cmd":"c","callback":1,"error":2,"payload":[1,256]})",
                                       address("https://app.zentario.ai/"));
  ASSERT_TRUE(json.ok());
  EXPECT_EQ(std::get<Json>(json->arguments), Json::parse("[1,256]"));
}

// The bridge hands a worker's answer to the engine host's responder once,
// from that worker; the host puts it on the user-interface thread.
TEST(WorkerAnswers, ReachTheSchemeResponderOnceFromTheWorker) {
  // WorkerModule answers from the pool, then tries a second, rejecting answer that must not reach
  // the responder.
  WorkerPool workers(2);
  std::vector<std::unique_ptr<Module>> modules;
  modules.push_back(std::make_unique<WorkerModule>(workers));
  Bridge bridge(*config::make_access_list("app.zentario.ai"), kKey,
                address("https://app.zentario.ai/"), std::move(modules));

  std::mutex mutex;
  std::condition_variable answered;
  std::vector<host::SchemeResponse> responses;
  std::thread::id answered_on;
  bridge.handle_scheme_request(std::make_shared<FakeWebView>(), post(),
                               [&](host::SchemeResponse r) {
                                 std::lock_guard lock(mutex);
                                 responses.push_back(std::move(r));
                                 answered_on = std::this_thread::get_id();
                                 answered.notify_all();
                               });
  std::unique_lock lock(mutex);
  // The predicate covers an answer that arrived before the wait began, as well as spurious
  // wakeups.
  answered.wait(lock, [&] { return !responses.empty(); });
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_EQ(responses[0].body, R"("the answer")");
  // The response must come from a pool thread, not from the test's own thread.
  EXPECT_NE(answered_on, std::this_thread::get_id());
}

// On the message channel the answer goes through the view's script runs,
// which post to the user-interface thread themselves: posted once, and in the
// order the worker gave it, before a channel message the worker sends after
// it. (Posted twice before, the message overtook the answer.)
TEST(WorkerAnswers, OnTheMessageChannelArePostedOnceAndKeepTheirOrder) {
  QueuedDispatcher ui;
  auto view = std::make_shared<FakeWebView>("main", "main", &ui);
  {
    WorkerPool workers(1);
    std::vector<std::unique_ptr<Module>> modules;
    modules.push_back(std::make_unique<WorkerModule>(workers));
    Bridge bridge(*config::make_access_list("app.zentario.ai"), kKey,
                  address("https://app.zentario.ai/"), std::move(modules));
    bridge.handle_page_message(view,
                               R"({"cmd":"plugin:notification|notify","callback":11,"error":22,)"
                               R"("payload":{"onMessage":"__CHANNEL__:5"},)"
                               R"("__ZENTARIO_INVOKE_KEY__":")" +
                                   std::string(kKey) + R"("})",
                               address("https://app.zentario.ai/"));
  }  // the pool has finished the task when it goes
  // Runs every posted task, answer and channel message, and gives how many there were.
  const std::size_t posts = ui.run_all();

  const auto scripts = view->scripts();
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_NE(scripts[0].find("the answer"), std::string::npos) << scripts[0];
  EXPECT_NE(scripts[1].find("the message after it"), std::string::npos) << scripts[1];
  // Two posts means the answer was posted once, and its script comes before the channel message's.
  EXPECT_EQ(posts, 2u) << "one post for the answer, one for the message";
}

}  // namespace
}  // namespace zentario::bridge
