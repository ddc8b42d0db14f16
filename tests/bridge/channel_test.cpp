// Host-to-page channel messages: direct delivery below the size limits,
// parking and fetching above them, and the closing message.
#include <gtest/gtest.h>

#include <optional>
#include <regex>

#include "bridge/answer.h"
#include "bridge/call_handler.h"
#include "bridge/channel.h"
#include "config/access_list.h"
#include "support/fake_web_view.h"

namespace zentario::bridge {
namespace {

using testing::FakeWebView;

constexpr const char* kKey = "channel-test-key-000";

url::Url address(std::string_view text) { return *url::Url::parse(text); }

// A JSON string whose JSON text is exactly `size` bytes.
Json json_of_size(std::size_t size) { return Json(std::string(size - 2, 'a')); }

// Pulls the parked data id out of a fetch script by matching its header entry; returns nullopt for
// a script that delivered the message inline.
std::optional<std::uint64_t> parked_id(const std::string& script) {
  static const std::regex id(R"re("Zentario-Channel-Id": "(\d+)")re");
  std::smatch match;
  if (!std::regex_search(script, match, id)) return std::nullopt;
  return std::stoull(match[1].str());
}

class ChannelTest : public ::testing::Test {
 protected:
  // The handler has no modules; only its channel store is used, shared by channel 7 and by fetch,
  // so parked data can be taken back through an ordinary call.
  ChannelTest()
      : view_(std::make_shared<FakeWebView>()),
        handler_(*config::make_access_list("app.zentario.ai"), kKey,
                 OriginClassifier(address("https://app.zentario.ai/")), {}),
        channel_(7, make_channel_target(view_, handler_.channel_store())) {}

  // Sends the fetch command from the app origin with the id in the Zentario-Channel-Id header; the
  // answer is captured before handle returns.
  std::optional<Answer> fetch(std::uint64_t data_id) {
    std::optional<Answer> answer;
    handler_.handle(CallRequest{"plugin:__channel__|fetch",
                                1,
                                2,
                                kKey,
                                address("https://app.zentario.ai/"),
                                Json::object(),
                                {{"Zentario-Channel-Id", std::to_string(data_id)}}},
                    view_, make_answer_sink([&](Answer a) { answer = std::move(a); }));
    return answer;
  }

  // Declared before handler_ and channel_ because members initialise in declaration order and the
  // initialiser of channel_ reads both view_ and handler_.
  std::shared_ptr<FakeWebView> view_;
  CallHandler handler_;
  Channel channel_;
};

// 8191 is the largest JSON text sent inline: json_of_size(8191) is 8189 letters plus the two
// quotes.
TEST_F(ChannelTest, JsonBelow8192BytesGoesInOneScript) {
  ASSERT_EQ(to_json_text(json_of_size(8191)).size(), 8191u);
  ASSERT_TRUE(channel_.send(json_of_size(8191)));
  ASSERT_EQ(view_->scripts().size(), 1u);
  const std::string script = view_->scripts()[0];
  EXPECT_EQ(script, "window.__ZENTARIO_INTERNALS__.runCallback(7, { message: " +
                        to_json_text(json_of_size(8191)) + ", index: 0 });");
  EXPECT_EQ(handler_.channel_store()->size(), 0u);
}

// At 8192 bytes the text is parked instead; the earlier small send advances the index, so the
// parked script must name index 1.
TEST_F(ChannelTest, JsonOf8192BytesIsParkedAndFetchedOnce) {
  ASSERT_TRUE(channel_.send(Json{{"first", true}}));
  ASSERT_TRUE(channel_.send(json_of_size(8192)));
  ASSERT_EQ(view_->scripts().size(), 2u);
  const std::string script = view_->scripts()[1];
  // No run of 8190 letters appears, so the payload itself is not in the script, only the means to
  // fetch it.
  EXPECT_EQ(script.find(std::string(8190, 'a')), std::string::npos);
  EXPECT_NE(script.find("invoke(\"plugin:__channel__|fetch\", {}"), std::string::npos);
  EXPECT_NE(script.find("runCallback(7, { message: m, index: 1 })"), std::string::npos);
  EXPECT_NE(script.find("console.error"), std::string::npos);

  const auto data_id = parked_id(script);
  ASSERT_TRUE(data_id.has_value()) << script;
  // The first fetch returns the parked value; the second gets an error and the store is empty, so
  // taking a message removes it.
  auto answer = fetch(*data_id);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->kind, Answer::Kind::Value);
  EXPECT_EQ(answer->value, json_of_size(8192));

  answer = fetch(*data_id);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->kind, Answer::Kind::Error);
  EXPECT_EQ(handler_.channel_store()->size(), 0u);
}

// Raw bytes use a lower limit than JSON: 1023 bytes go inline as a Uint8Array literal, 1024 are
// parked; the first byte 0xff printed as 255 shows bytes are written unsigned.
TEST_F(ChannelTest, RawBytesBelow1024GoDirectlyLargerOnesAreParked) {
  std::string small(1023, '\0');
  small[0] = '\xff';
  ASSERT_TRUE(channel_.send_raw(small));
  const std::string direct = view_->scripts().at(0);
  // rfind with position 0 only matches at the start, so this is a starts-with check.
  EXPECT_EQ(direct.rfind("window.__ZENTARIO_INTERNALS__.runCallback(7, { message: "
                         "new Uint8Array([255,0,0,",
                         0),
            0u);
  EXPECT_NE(direct.find("]).buffer, index: 0 });"), std::string::npos);

  const std::string large(1024, 'z');
  ASSERT_TRUE(channel_.send_raw(large));
  const auto data_id = parked_id(view_->scripts().at(1));
  ASSERT_TRUE(data_id.has_value());
  const auto answer = fetch(*data_id);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->kind, Answer::Kind::Raw);
  EXPECT_EQ(answer->bytes, large);
}

// Indexes count per channel: channel 7 reaches 2 after two sends and uses it for the closing
// message with end true, while channel 9 starts at 0.
TEST_F(ChannelTest, IndexCountsPerChannelAndCloseEndsTheStream) {
  const Channel other(9, make_channel_target(view_, handler_.channel_store()));
  channel_.send(1);
  channel_.send(2);
  other.send(3);
  channel_.close();
  const auto scripts = view_->scripts();
  ASSERT_EQ(scripts.size(), 4u);
  EXPECT_NE(scripts[1].find("runCallback(7, { message: 2, index: 1 })"), std::string::npos);
  EXPECT_NE(scripts[2].find("runCallback(9, { message: 3, index: 0 })"), std::string::npos);
  EXPECT_EQ(scripts[3], "window.__ZENTARIO_INTERNALS__.runCallback(7, { end: true, index: 2 });");
}

// Once the view is not alive, send and send_raw return false and close writes nothing.
TEST_F(ChannelTest, NothingIsSentOnceTheViewIsGone) {
  view_->kill();
  EXPECT_FALSE(channel_.send(1));
  EXPECT_FALSE(channel_.send_raw("x"));
  channel_.close();
  EXPECT_TRUE(view_->scripts().empty());
}

// Byte 0xff is not valid UTF-8; the script carries the replacement character EF BF BD in its place
// instead of the send throwing.
TEST_F(ChannelTest, InvalidUtf8IsReplacedNotThrown) {
  ASSERT_TRUE(
      channel_.send(Json(std::string("a\xff"
                                     "b"))));
  EXPECT_NE(view_->scripts().at(0).find("\"a\xEF\xBF\xBD"
                                        "b\""),
            std::string::npos);
}

}  // namespace
}  // namespace zentario::bridge
