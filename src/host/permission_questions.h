// Permission questions under way: one per origin and capability at a time.
// A page (or its frames) asking again while the user is being asked the same
// question does not open another dialog; the request waits and takes the
// answer the user gives.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zentario::host {

class PermissionQuestions {
 public:
  using Reply = std::function<void(bool allowed)>;
  // How many requests may wait on one question: a page asking without end
  // is denied past this, each request once, without a dialog.
  static constexpr std::size_t kMaxWaiting = 256;

  enum class Join { Ask, Wait, Refused };
  // Adds the request to the question for origin and capability. Ask: none
  // was under way, the caller asks the user and later calls answer(). Wait:
  // the reply comes with that answer. Refused: too many wait already; the
  // reply has been given "deny".
  Join join(std::string_view origin, std::string_view capability, Reply reply);
  // The user answered: every request of the question gets the answer, in the
  // order they came, and the question is over.
  void answer(std::string_view origin, std::string_view capability, bool allowed);
  // Questions under way.
  std::size_t size() const { return waiting_.size(); }

 private:
  std::map<std::pair<std::string, std::string>, std::vector<Reply>, std::less<>> waiting_;
};

}  // namespace zentario::host
