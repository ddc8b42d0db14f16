/*
 * Carries out the start-up rule. claim_instance asks the platform's InstancePlace first and tries
 * the profile lock only when that yields nothing. Each refusal is turned into words that are
 * logged and then shown. Only a lock held by another process refuses at the lock stage; a lock
 * that cannot be tried lets the start go on.
 */
#include "host/single_instance.h"

#include <utility>

#include "base/log.h"

namespace zentario::host {
namespace {

std::string process_words(std::optional<long> process) {
  // Empty when the id is unknown, so the sentence reads on without a gap; 4242 gives " (process
  // 4242)".
  return process ? " (process " + std::to_string(*process) + ")" : std::string();
}

InstanceStart refuse(InstancePlace& place, const RefusalText& words) {
  // The log line comes first, since tell_user returns only once the user closes the dialog.
  log_line(words.headline + ": " + words.text);
  place.tell_user(words.headline, words.text);
  return InstanceStart::Refused;
}

}  // namespace

RefusalText met_instance_text(const MetInstance& met, std::string_view product_name,
                              std::string_view application_identifier) {
  const std::string product(product_name);
  if (met.answer == MetInstance::Answer::Foreign) {
    return {product + " cannot start",
            "Another program" + process_words(met.process) + " has taken " + product +
                "'s place on this desktop (" + std::string(application_identifier) +
                "). Close that program, then start " + product + " again."};
  }
  // Every answer other than Foreign gets the not-responding words; claim_instance never passes
  // BroughtForward here. The limit reads as 8 seconds.
  return {product + " is already running but does not respond",
          "The running " + product + process_words(met.process) + " did not answer within " +
              std::to_string(kInstanceAnswerLimit.count()) +
              " seconds. Close it, or end that process if it does not close, then start " +
              product + " again."};
}

RefusalText held_profile_text(std::optional<long> holder, std::string_view product_name,
                              std::string_view profile_folder) {
  const std::string product(product_name);
  return {product + " is already running",
          product + " is already running for this user" + process_words(holder) +
              ", outside this desktop session, with its profile in " + std::string(profile_folder) +
              ". Close it there, then start " + product + " again."};
}

InstanceStart claim_instance(InstancePlace& place, std::string_view product_name,
                             std::string_view application_identifier,
                             const std::string& profile_folder, std::optional<ProfileLock>& lock) {
  if (const auto met = place.take_or_ask()) {
    // The running instance took over, so this start ends without a dialog.
    if (met->answer == MetInstance::Answer::BroughtForward) return InstanceStart::HandedOver;
    return refuse(place, met_instance_text(*met, product_name, application_identifier));
  }
  ProfileLockAttempt attempt;
  // An empty folder is not locked but treated like a lock that cannot be tried, so the start goes
  // on.
  if (profile_folder.empty()) {
    attempt.error = "the user's data folder is unknown";
  } else {
    attempt = lock_profile(profile_folder);
  }
  // Checked before the lock itself; only a live holder refuses the start.
  if (attempt.held_elsewhere)
    return refuse(place, held_profile_text(attempt.holder, product_name, profile_folder));
  // A lock that cannot be tried at all must not keep the user out: the start
  // goes on with the place on the desktop as its only guard.
  if (!attempt.lock) log_line("the profile cannot be locked: " + attempt.error);
  // On a failed attempt this empties `lock`, dropping any value it held.
  lock = std::move(attempt.lock);
  return InstanceStart::Primary;
}

}  // namespace zentario::host
