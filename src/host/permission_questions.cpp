/*
 * Groups permission requests by their origin and capability pair, so one answer settles all of
 * them.
 */
#include "host/permission_questions.h"

namespace zentario::host {

PermissionQuestions::Join PermissionQuestions::join(std::string_view origin,
                                                    std::string_view capability, Reply reply) {
  auto [question, first] =
      waiting_.try_emplace({std::string(origin), std::string(capability)}, std::vector<Reply>{});
  // The check comes before the push: with 256 replies waiting, the 257th is denied at once and the
  // question stays open.
  if (question->second.size() >= kMaxWaiting) {
    reply(false);
    return Join::Refused;
  }
  question->second.push_back(std::move(reply));
  return first ? Join::Ask : Join::Wait;
}

void PermissionQuestions::answer(std::string_view origin, std::string_view capability,
                                 bool allowed) {
  const auto question = waiting_.find(std::pair{std::string(origin), std::string(capability)});
  // An answer for a pair with nothing waiting, or one already answered, is ignored.
  if (question == waiting_.end()) return;
  // Taken out first: a reply may start the next question for the same pair.
  const std::vector<Reply> replies = std::move(question->second);
  waiting_.erase(question);
  for (const Reply& reply : replies) reply(allowed);
}

}  // namespace zentario::host
