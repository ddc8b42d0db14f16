// Host-to-page message streams (bridge channels) and the messages parked for
// the page to fetch when they are too large for one script.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>

#include "bridge/answer.h"
#include "bridge/document_generations.h"
#include "bridge/module.h"
#include "host/web_view.h"

namespace zentario::bridge {

// Parked channel messages by data id, until the document they were parked for
// fetches them. Each belongs to one view's document: a new document in that
// view ends them. Bounded in total size and in age, so a page that never
// fetches cannot make the host keep data without end. Shared by every
// channel of the bridge; thread-safe.
struct ParkingLimits {
  std::size_t total_bytes = std::size_t{64} << 20;
  std::chrono::steady_clock::duration max_age = std::chrono::seconds(60);
};

class ChannelStore {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ChannelStore(ParkingLimits limits = ParkingLimits{},
                        std::function<Clock::time_point()> now = Clock::now);
  // Keeps a JSON or raw message for the view's document of that generation;
  // returns its data id (unguessable, so one frame cannot fetch what was
  // parked for another), or nullopt when the message alone is over the size
  // limit. The oldest messages make room when the total would be over it.
  // bytes: the message's size as the page gets it.
  std::optional<std::uint64_t> park(Answer message, std::size_t bytes,
                                    const host::WebView* view = nullptr,
                                    std::uint64_t generation = 0);
  // Removes and returns the message when it was parked for view (any view
  // when null), or nullopt.
  std::optional<Answer> take(std::uint64_t data_id, const host::WebView* view = nullptr);
  // Drops every message parked for the view's documents.
  void forget(const host::WebView& view);
  std::size_t size() const;

 private:
  struct Parked {
    Answer message;
    std::size_t bytes;
    const host::WebView* view;
    std::uint64_t generation;
    Clock::time_point parked_at;
  };
  void drop_expired();  // with mutex_ held
  void erase(std::map<std::uint64_t, Parked>::iterator at);

  ParkingLimits limits_;
  std::function<Clock::time_point()> now_;
  mutable std::mutex mutex_;
  std::mt19937_64 random_;
  std::map<std::uint64_t, Parked> parked_;
  std::size_t total_bytes_ = 0;
};

struct Channel::Target {
  std::shared_ptr<host::WebView> view;
  std::shared_ptr<ChannelStore> store;
  // The document the channel was made in; null documents: never ends.
  std::shared_ptr<DocumentGenerations> documents;
  std::uint64_t generation = 0;

  std::mutex mutex;
  std::map<std::uint32_t, std::uint32_t> next_index;  // by channel id

  // The view is alive and still shows the document the channel was made in.
  bool current() const;
  std::uint32_t take_index(std::uint32_t channel_id);
  std::uint32_t peek_index(std::uint32_t channel_id);
};

// A target for channels made by calls of the view's current document.
std::shared_ptr<Channel::Target> make_channel_target(
    std::shared_ptr<host::WebView> view, std::shared_ptr<ChannelStore> store,
    std::shared_ptr<DocumentGenerations> documents = nullptr);

// The script that delivers one message to the page, parking it in store when
// it is too large for one script; nullopt when it is too large to park.
std::optional<std::string> channel_message_script(std::uint32_t channel_id, std::uint32_t index,
                                                  const Answer& message, ChannelStore& store,
                                                  const host::WebView* view = nullptr,
                                                  std::uint64_t generation = 0);

}  // namespace zentario::bridge
