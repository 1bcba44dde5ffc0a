// The Maximus 1.02/2.00 user file into USERS.BBS and VUSERS.BBS.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "migrate/plan.h"
#include "migrate/source.h"
#include "records/userbase.h"

namespace vntx::migrate {

// The record length the first record tells (20 x its byte 161, 180 when
// that byte is 0). A length under 180 is no Maximus user file: Refusal.
std::size_t MaximusRecordLength(const SourceBytes& file, const std::string& path);

// One Maximus record (`len` bytes, at least 180) as a user of this BBS with
// pointer c.
struct ConvertedUser {
  UserRecord user;
  UserExtRecord ext;
};
ConvertedUser ConvertMaximusUser(SourceView rec, std::size_t len, int c);

// Converts the whole file at `path` into the plan (USERS.BBS, VUSERS.BBS,
// NAMEIDX.BBS). `shown` gets each user's number and name as it goes.
void ConvertMaximus(const std::string& path, Plan& plan, Progress& progress,
                    const std::function<void(int, const std::string&)>& shown);

}  // namespace vntx::migrate
