/*
 * Turns the files of a QuickBBS system into the contents of the new configuration, area and user
 * files, all added to the Plan and none written here. ConvertQuickBbs sets the order: defaults,
 * events and message areas go into the configuration records, the fields of QUICKCFG.DAT are laid
 * over them, and only then do the records enter the plan; file areas, users and limits follow.
 * QuickBbsMsgBasePath serves the caller before that, to find the user files.
 */
#include "migrate/quickbbs.h"

#include "records/newsystem.h"
#include "migrate/layouts.h"
#include "migrate/limits.h"
#include "migrate/values.h"
#include "records/config.h"
#include "records/echoorig.h"
#include "records/sysfiles.h"

namespace vntx::migrate {

namespace {

using namespace qbbs;

constexpr const char* kConfigSource = "QUICKCFG.DAT";
constexpr const char* kEventSource = "EVENTCFG.DAT";
constexpr const char* kAreaSource = "MSGCFG.DAT";
constexpr const char* kFileSource = "FILECFG.DAT";
constexpr const char* kAliasSource = "ALIAS.BBS";
constexpr const char* kCombinedSource = "COMBINED.BBS";
// Alias and combined-board pointers are words: nothing past this is reachable.
constexpr std::size_t kMaxPointed = 65536;

// Entry i goes into slot i, so ev must hold kEventCount * kEventSize bytes, the length the caller
// asks ReadFixed for.
void ConvertEvents(SourceView ev, MainConfig& cfg) {
  for (int i = 0; i < kEventCount; ++i) {
    SourceView e(ev.data() + i * kEventSize);
    EventEntry out;
    out.SetStatus(e.B(kEventStatus));
    out.SetStartTime(SecondsToTime(e.D(kEventStart)));
    for (int k = 0; k < 3; ++k) out.SetU8(7 + k, e.B(kEventSettings + k));
    out.SetLastRunDate(DayNumberToDate(static_cast<std::int32_t>(e.D(kEventDate))));
    cfg.SetEvent(i, out);
  }
}

// Recodes the old value: 0 becomes 2, 2 becomes 1, and 1 or anything else becomes 0.
std::uint8_t OptionB(std::uint8_t v) { return v == 0 ? 2 : v == 2 ? 1 : 0; }

void MsgAreasStep(const std::string& in, MainConfig& cfg, Plan& plan, Progress& progress) {
  static constexpr MsgAreaLayout kLayout{kMsgAreaSize, kAreaName,  kAreaMsgKind, kAreaRead,   kAreaWrite,
                                         kAreaSysop,   kAreaOrigin, kAreaAddress, false};
  ConvertMsgAreas(in, kAreaSource, kLayout, cfg, plan, progress, [](SourceView a, int) {
    // The last byte always has bits 1, 3 and 4 set (0x1A) and takes bit 0 from option A and bit 2
    // from the flags: with both source bits set it is 0x1F.
    return MsgAreaOptions{a.B(kAreaKind), a.B(kAreaOptionA), OptionB(a.B(kAreaOptionB)),
                          static_cast<std::uint8_t>((a.B(kAreaOptionA) & 1) | 0x02 | ((a.B(kAreaFlags105) & 1) << 2) |
                                                    0x18)};
  });
}

// The fields QUICKCFG.DAT feeds; the constant ones are the new-system
// defaults, applied before.
void ConvertMain(SourceView q, const ImportDirs& dirs, MainConfig& cfg, ExtConfig& ext, Plan& plan) {
  cfg.SetCommPort(q.W(3));
  cfg.SetU16(2, q.W(5));
  cfg.SetU16(4, q.W(9));
  cfg.SetU16(6, q.W(11));
  // For texts the numbers are offset and longest length in the new record, then the offset in
  // QUICKCFG.DAT. A text takes one byte more than its length: 70 characters at 8 run up to the
  // next field at 79.
  SetText(cfg, 8, 70, q.Text(13));
  SetText(cfg, 79, 70, q.Text(84));
  for (int k = 0; k < 5; ++k) SetText(cfg, 150 + 41 * k, 40, q.Text(155 + 41 * k));
  SetText(cfg, 355, 66, q.Text(554));
  SetText(cfg, 422, 66, q.Text(621));
  SetText(cfg, 489, 66, q.Text(688));
  for (int k = 0; k < 3; ++k) cfg.SetU16(556 + 2 * k, q.W(1327 + 2 * k));
  for (int k = 0; k < 4; ++k) SetText(cfg, 562 + 6 * k, 5, SecondsToTime(q.D(1299 + 4 * k)));
  SetText(cfg, 586, 5, SecondsToTime(q.D(1319)));
  SetText(cfg, 592, 5, SecondsToTime(q.D(1323)));
  // Four tables of eleven words, one after the other.
  CopyLevelTables(cfg, ext, 10, [q](int t, int k) { return q.W(1333 + 22 * t + 2 * k); });
  cfg.SetU16(624, q.W(1421));
  cfg.SetNewUserSecurity(q.W(1423));
  cfg.SetU16(628, q.W(1435));
  std::copy_n(q.data() + 1425, 4, &cfg.raw[630]);
  SetText(cfg, 634, 70, q.Text(483));
  SetText(cfg, 705, 60, q.Text(1236));
  SetText(cfg, 766, 35, q.Text(1443));
  cfg.SetU8(802, q.B(1527));
  cfg.SetU8(803, q.B(1528));
  for (int k = 0; k < 9; ++k) cfg.SetU8(805 + k, q.B(1529 + k));
  cfg.SetU8(814, q.B(1547));
  for (int k = 0; k < 5; ++k) cfg.SetU16(815 + 2 * k, q.W(1549 + 2 * k));
  cfg.SetU16(825, q.W(1315));
  cfg.SetU16(827, q.W(1317));
  cfg.SetU8(835, q.B(1546));
  SetText(cfg, 836, 3, q.Text(1295));
  cfg.SetU16(840, q.W(1563));
  SetText(cfg, 842, 70, q.Text(1023));
  SetText(cfg, 913, 70, q.Text(1094));
  SetText(cfg, 1027, 40, q.Text(360));
  SetText(cfg, 1291, 40, q.Text(1479));
  // This word goes to three places: here and to 2316 and 2620 of the extended configuration.
  // Change them together.
  cfg.SetHighSecurityLevel(q.W(1437));

  SetText(ext, 0, 66, dirs.inputAsEntered);
  // The limit must match the SetText above. The prompt takes 60 characters, but a blank answer
  // stands for the current directory, which can be longer.
  NoteCut(plan, "VCONFIG.BBS: the input directory", dirs.inputAsEntered, 66);
  SetText(ext, 67, 66, q.Text(kMsgBasePath));
  SetText(ext, 201, 12, "COM" + std::to_string(q.W(3)));
  SetText(ext, 214, 40, q.Text(401));
  SetText(ext, 255, 40, q.Text(442));
  ext.SetU8(836, q.B(1559));
  ext.SetU8(1741, q.B(1525));
  ext.SetAgeLineOff(q.B(1538) == 0 ? 1 : 0);
  SetText(ext, 1848, 79, q.Text(889));
  ext.SetU8(1932, q.B(1553));
  ext.SetU8(1936, q.B(1562));
  ext.SetU8(2019, q.B(1524));
  // Packs bit 0 of five source bytes into one; bits 4, 6 and 7 are always set. All five clear
  // gives 0xD0, all five set 0xFF.
  ext.SetU8(2024, static_cast<std::uint8_t>((q.B(1545) & 1) | (q.B(1542) & 1) << 1 | (q.B(1540) & 1) << 2 |
                                            (q.B(1541) & 1) << 3 | 1 << 4 | (q.B(1543) & 1) << 5 | 0xC0));
  ext.SetU8(2291, q.B(1548));
  ext.SetU16(2295, q.W(1429));
  ext.SetU16(2316, q.W(1437));
  ext.SetU8(2318, q.B(1539));
  // The one pair of times at 1319 and 1323 fills all seven slots of both tables; the main
  // configuration gets the same pair at 586 and 592.
  for (int j = 0; j < 7; ++j) {
    SetText(ext, 2326 + 6 * j, 5, SecondsToTime(q.D(1319)));
    SetText(ext, 2368 + 6 * j, 5, SecondsToTime(q.D(1323)));
  }
  SetText(ext, 2547, 72, q.Text(755));
  ext.SetU16(2620, q.W(1437));
  ext.SetU16(2932, q.B(1565));
  std::copy_n(q.data() + 1431, 4, &ext.raw[2939]);
}

void FileAreasStep(const std::string& in, Plan& plan, Progress& progress) {
  static constexpr FileAreaLayout kLayout{kFileAreaSize, kFileName, kFilePath, kFileSecurity, kFileFlags, false};
  ConvertFileAreas(in, kFileSource, kLayout, plan, progress, [](SourceView a, FileAreaRecord& r) {
    r.SetOptions(a.B(kFileNoCheck) == 0 ? 0x04 : 0);
    r.SetListPath(a.Text(kFileList));
  });
}

// The user files: USERS.BBS with its alias and combined-board side files.
void ConvertUsers(const ImportDirs& dirs, Plan& plan, Progress& progress) {
  std::uint64_t count = 0;
  SourceBytes users = ReadUserFile(dirs, count);
  SourceBytes alias = ReadSource(PathIn(dirs.users, kAliasSource), kMaxPointed * kAliasSize, 0);
  SourceBytes combined = ReadSource(PathIn(dirs.users, kCombinedSource), kMaxPointed * kCombinedSize, 0);
  // Whole records only. The counts guard the pointers below, and since a pointer is a word it
  // cannot go past record 65535, the last one kMaxPointed covers.
  std::uint64_t aliasCount = alias.fileSize / kAliasSize;
  std::uint64_t combinedCount = combined.fileSize / kCombinedSize;

  UserFilesOut out = AddUserFiles(plan, count);
  for (std::size_t i = 0; i < count; ++i) {
    progress.Tick(static_cast<std::int64_t>(i));
    SourceView s = RecordAt(users, kUserSize, i);
    UserRecord u = CopyCommonUserFields(s);
    std::uint8_t attr = s.B(119);
    u.SetAttributes(attr & 0x7F);
    u.SetExtPointer(static_cast<std::int16_t>(i));

    UserExtRecord x = FreshExtRecord(u, static_cast<int>(i));
    x.SetBirthday(DayNumberToDate(static_cast<std::int32_t>(s.D(kUserBirthDay))));
    // Bit 0 is always set, bit 5 is copied to bit 2, and bit 7, which the mask above removed, goes
    // to bit 3: attr 0xA0 gives attributes 0x20 and extended attributes 0x0D.
    x.SetExtAttributes(static_cast<std::uint16_t>(1 | ((attr >> 5) & 1) << 2 | ((attr >> 7) & 1) << 3));
    std::copy_n(s.data() + 120, 4, &x.raw[47]);
    x.SetFirstTime(u.LastTime());
    x.SetFirstDate(u.LastDate());
    // 0 means no combined record, so record 0 of the file is never used. A pointer of 5 needs at
    // least 6 records; otherwise the user is still converted and a note is added.
    if (std::uint16_t c = s.W(kUserCombined)) {
      if (c < combinedCount) {
        SourceView boards = RecordAt(combined, kCombinedSize, c);
        // Boards count from 1: a nonzero byte 0 selects board 1.
        for (int k = 0; k < kMsgAreaCount; ++k)
          if (boards.B(k)) x.SetCombinedBoard(k + 1, true);
      } else {
        plan.Note("User " + std::to_string(i) + " (" + u.Name() + "): COMBINED.BBS record " + std::to_string(c) +
                  " lies beyond the end of the file; no combined boards.");
      }
    }
    if (std::uint16_t a = s.W(kUserAlias)) {
      if (a < aliasCount)
        x.SetAlias(RecordAt(alias, kAliasSize, a).Text(0, 35));
      else
        plan.Note("User " + std::to_string(i) + " (" + u.Name() + "): ALIAS.BBS record " + std::to_string(a) +
                  " lies beyond the end of the file; no alias.");
    }
    x.SetStr(272, 8, u.LastDate());
    out.Add(u, x);
  }
}

}  // namespace

std::string QuickBbsMsgBasePath(const std::string& inputDir) {
  SourceBytes q = ReadFixed(inputDir, kConfigSource, kConfigBytes);
  return SourceView(q.bytes.data()).Text(kMsgBasePath);
}

void ConvertQuickBbs(const ImportDirs& dirs, Plan& plan, Progress& progress) {
  const std::string& in = dirs.input;
  progress.Step({ReadingLine(in, {kConfigSource, kEventSource, kAreaSource})});
  MainConfig cfg;
  ExtConfig ext;
  // Must come first: the steps after it replace single fields, and those that no source feeds keep
  // the default.
  ApplyNewSystemDefaults(cfg, ext);
  // Read outside the try: a failure here ends the conversion, while a failed read of the event
  // file is only reported and leaves the default events.
  SourceBytes q = ReadFixed(in, kConfigSource, kConfigBytes);
  try {
    SourceBytes ev = ReadFixed(in, kEventSource, kEventCount * kEventSize);
    ConvertEvents(SourceView(ev.bytes.data()), cfg);
  } catch (const DosError& e) {
    progress.ErrorLine(e);
  }
  progress.EndStep();

  // Fills cfg, so it has to run before AddConfigFiles puts cfg into the plan.
  MsgAreasStep(in, cfg, plan, progress);

  progress.Step({"Writing ... 'CONFIG.BBS', 'VCONFIG.BBS' ..."});
  ConvertMain(SourceView(q.bytes.data()), dirs, cfg, ext, plan);
  AddConfigFiles(plan, cfg, ext);
  progress.EndStep();

  FileAreasStep(in, plan, progress);

  const std::string& u = dirs.users;
  progress.Step({ReadingLine(u, {dirs.usersName, kAliasSource, kCombinedSource}) + " ",
                 "Writing ... 'USERS.BBS', 'VUSERS.BBS' ..."});
  ConvertUsers(dirs, plan, progress);
  progress.EndStep();

  ConvertLimitsStep(in, plan, progress);
}

}  // namespace vntx::migrate
