// Switching a plan's files into the output directory, all at once.
//
// Every file is written in full under a work name first (the user-base
// transaction, records/userbase_txn.h) and renamed into place at the end:
// an error, a refusal, Ctrl-C, a kill or a full disk leave the output
// directory as it was (a killed run's work files go at the next start).
#pragma once

#include <string>
#include <vector>

#include "migrate/plan.h"

namespace vntx::migrate {

inline constexpr const char* kUsersOldFile = "USERS.OLD";

// The files of the output directory a run would replace (as named there).
std::vector<std::string> FilesToReplace(const std::string& outDir, const std::vector<std::string>& names);

// True when LASTREAD.BBS of `outDir` holds exactly `users` records and can
// stay beside the new users.
bool LastReadFits(const std::string& outDir, std::int64_t users);

struct CommitOptions {
  // USERS.BBS becomes USERS.OLD (never replacing one that exists).
  bool keepUsersAsOld = false;
};

// Writes the plan's files, a name index that matches the new users and a
// LASTREAD.BBS with one record per user (the old one when it already has
// exactly that many, else zero records). Throws DosError; nothing has
// changed then. SIGINT, SIGTERM and SIGHUP wait until the files are
// either all in place or all gone.
void CommitPlan(const Plan& plan, const std::string& outDir, const CommitOptions& options);

}  // namespace vntx::migrate
