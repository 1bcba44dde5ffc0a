/*
 * Makes the records of a new user, and an extended record for a user who has none. The two records
 * point at each other by number, and both numbers have to agree. The Build functions only fill
 * memory; the Add functions take the next free positions from the file counts and write there.
 */
#include "newuser.h"

#include "records/dates.h"

namespace vntx::useredit {

LoadedUser BuildNewUser(const EditorSettings& s, const DateTime& now, int pointer, int extPointer) {
  LoadedUser u;
  u.pointer = pointer;
  u.hasExt = true;
  UserRecord& m = u.main;
  m.SetName("New User");
  m.SetPassword(s.newUserPassword);
  m.SetCity("Unknown");
  m.SetDataPhone("None");
  m.SetHomePhone("None");
  m.SetScreenLength(24);
  m.SetSecurity(s.newUserSecurity);
  m.SetCredit(s.newUserCredit);
  m.SetFlags(s.newUserFlags);
  m.SetAge(255);
  m.SetLastTime(TimeText(now));
  m.SetLastDate(DateText(now));
  m.SetExtPointer(static_cast<std::int16_t>(extPointer));

  UserExtRecord& e = u.ext;
  e.SetName("New User");
  e.SetComment("Not yet commented");
  e.SetFirstTime(TimeText(now));
  e.SetFirstDate(DateText(now));
  e.SetBirthday("00.00.00");
  e.SetUserPointer(static_cast<std::int16_t>(pointer));
  for (int i = 0; i < 10; ++i) e.SetColour(i, s.defaultColours[static_cast<std::size_t>(i)]);
  return u;
}

LoadedUser AddUser(UserFiles& files, const EditorSettings& s, const DateTime& now) {
  // Records count from 0, so with 12 users the new one gets pointer 12.
  int pointer = files.Count();
  LoadedUser u = BuildNewUser(s, now, pointer, files.ExtCount());
  files.WriteMain(pointer, u.main);
  files.WriteExt(u.main.ExtPointer(), u.ext);
  // Only a last-read file with exactly one record for each earlier user is extended; otherwise the
  // new record would not belong to this pointer.
  if (files.LastReadCount() == pointer) files.WriteLastRead(pointer, LastReadRecord{});
  return u;
}

UserExtRecord BuildExtRecord(const UserRecord& main, int pointer, const Colours& colours, const DateTime& now) {
  UserExtRecord e;
  e.SetName(main.Name());
  e.SetComment("Not yet commented");
  e.SetFirstTime(TimeText(now));
  e.SetFirstDate(DateText(now));
  e.SetUserPointer(static_cast<std::int16_t>(pointer));
  for (int i = 0; i < 10; ++i) e.SetColour(i, colours[static_cast<std::size_t>(i)]);
  return e;
}

LoadedUser AddExtRecord(UserFiles& files, const LoadedUser& user, const Colours& colours, const DateTime& now) {
  LoadedUser u = user;
  int q = files.ExtCount();
  u.ext = BuildExtRecord(u.main, u.pointer, colours, now);
  // Written before the main record is linked to it, so that a failed write here leaves no link to
  // a record that does not exist.
  files.WriteExt(q, u.ext);
  UserRecord before = u.main;
  u.main.SetExtPointer(static_cast<std::int16_t>(q));
  u.main = files.SaveMain(u.pointer, before, u.main);
  u.hasExt = true;
  return u;
}

}  // namespace vntx::useredit
