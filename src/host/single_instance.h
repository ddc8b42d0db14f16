// One running instance per user and profile, the rule both platforms carry
// out. A start first asks whoever holds the application's place on the
// desktop (the session bus name on Linux, the session's named mutex on
// Windows) to bring its window forward. Only when nobody holds it does the
// start become the instance, and only once it also holds the profile's lock
// (host/profile_lock.h). Anything else (no answer in time, a holder that is
// not this program, a profile a live process holds) is said in a dialog and
// the start ends with a failure status, never with a second window.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "host/engine_host.h"
#include "host/profile_lock.h"

namespace zentario::host {

// How long the running instance has to answer. It answers on its
// user-interface thread, so a hung or stopped instance stays silent; the
// limit leaves room for one that is itself still starting on a busy machine.
inline constexpr std::chrono::seconds kInstanceAnswerLimit{8};

// What a start learnt from the holder of the application's place.
struct MetInstance {
  enum class Answer {
    BroughtForward,  // this program, and it brings its window forward
    Silent,          // no answer within kInstanceAnswerLimit
    Foreign,         // an answer, but not this program's
  };
  Answer answer = Answer::Silent;
  std::optional<long> process;  // the holder's process id, where the system tells
};

// What a platform gives the rule.
class InstancePlace {
 public:
  virtual ~InstancePlace() = default;
  // Takes the application's place, or asks its holder to bring its window
  // forward (with the launcher's activation token where there is one).
  // Nothing when this process now holds the place, or runs without one (no
  // session bus): the profile's lock is then the only guard.
  virtual std::optional<MetInstance> take_or_ask() = 0;
  // Shows `headline` and `text` in a dialog; returns once the user closed it.
  virtual void tell_user(const std::string& headline, const std::string& text) = 0;
};

// A refusal's words.
struct RefusalText {
  std::string headline;
  std::string text;
  bool operator==(const RefusalText&) const = default;
};

RefusalText met_instance_text(const MetInstance& met, std::string_view product_name,
                              std::string_view application_identifier);
RefusalText held_profile_text(std::optional<long> holder, std::string_view product_name,
                              std::string_view profile_folder);

// Carries the rule out. Primary keeps the lock in `lock` for the life of the
// process; a refusal has been shown to the user (and written to the log).
InstanceStart claim_instance(InstancePlace& place, std::string_view product_name,
                             std::string_view application_identifier,
                             const std::string& profile_folder, std::optional<ProfileLock>& lock);

}  // namespace zentario::host
