// New users and new extended records.
#pragma once

#include "platform/clock.h"
#include "settings.h"
#include "userfiles.h"

namespace vntx::useredit {

// The records of a new user who gets pointer `pointer` and extended record
// `extPointer`.
LoadedUser BuildNewUser(const EditorSettings& s, const DateTime& now, int pointer, int extPointer);

// Appends a new user at the end of the user files as they are now (the
// nodes may have added users since the editor started), with a zero
// LASTREAD.BBS record when that file is exactly as long as USERS.BBS was.
LoadedUser AddUser(UserFiles& files, const EditorSettings& s, const DateTime& now);

// A fresh extended record for a user who has none.
UserExtRecord BuildExtRecord(const UserRecord& main, int pointer, const Colours& colours, const DateTime& now);

// Gives user p an extended record at the end of VUSERS.BBS and links it.
// Throws DosError when the extended record cannot be written.
LoadedUser AddExtRecord(UserFiles& files, const LoadedUser& user, const Colours& colours, const DateTime& now);

}  // namespace vntx::useredit
