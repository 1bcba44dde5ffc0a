/*
 * Converts one source system, record by record at fixed byte offsets, into this BBS's records and
 * hands the results to the Plan. The two config records are filled in layers: new-system defaults,
 * raw event block, message areas, single fields, then level tables; they join the plan only when
 * complete. File areas, users, limits and protocols follow. Helpers read through a SourceView, a
 * bare pointer, so the SourceBytes behind it must outlive its use.
 */
#include "migrate/remoteaccess.h"

#include "records/newsystem.h"
#include "migrate/layouts.h"
#include "migrate/limits.h"
#include "migrate/values.h"
#include "records/config.h"
#include "records/echoorig.h"
#include "records/sysfiles.h"

namespace vntx::migrate {

namespace {

using namespace ra;

constexpr const char* kConfigSource = "CONFIG.RA";
constexpr const char* kEventSource = "EVENTS.RA";
constexpr const char* kAreaSource = "MESSAGES.RA";
constexpr const char* kFileSource = "FILES.RA";
constexpr const char* kExtSource = "USERSXI.BBS";
constexpr const char* kProtocolSource = "PROTOCOL.RA";
// Extended-record numbers are words: nothing past this is reachable.
constexpr std::size_t kMaxPointed = 65536;

// A time text of CONFIG.RA, which the sysop typed into the other package:
// a text that is no time of day would stop the BBS's event handling.
std::string CheckedTime(SourceView c, std::size_t at, Plan& plan) {
  // A length byte above 5 reads as 5, so bytes of the next text never come in.
  std::string t = c.Text(at, 5);
  if (IsTimeText(t)) return t;
  plan.Note("CONFIG.RA: the time text \"" + c.Text(at) + "\" at byte " + std::to_string(at) +
            " is no time of day; written as 00:00.");
  return "00:00";
}

// The converted areas land in cfg, so this has to run before the config files are added to the
// plan.
void MsgAreasStep(const std::string& in, SourceView c, MainConfig& cfg, Plan& plan, Progress& progress) {
  static constexpr MsgAreaLayout kLayout{kMsgAreaSize, kAreaName,  kAreaMsgKind, kAreaRead,   kAreaWrite,
                                         kAreaSysop,   kAreaOrigin, kAreaAddress, true};
  ConvertMsgAreas(in, kAreaSource, kLayout, cfg, plan, progress, [c](SourceView a, int i) {
    std::uint8_t attr = a.B(kAreaAttr);
    // These bits sit in CONFIG.RA, not in the area record: one bit an area, lowest bit first.
    // Index 9 reads byte 1, bit 1.
    int areaBit = (c.B(kAreaOptionBits + i / 8) >> (i % 8)) & 1;
    // Kind 2 turns into 3. The third value is 1 for bits 0x08 and 0x20 together, 3 for 0x08 alone,
    // and 0 without 0x08. The fourth packs three bits over a constant 0x18. With attr 0x6A and the
    // config bit clear, the last three values are 1, 1 and 0x1D.
    return MsgAreaOptions{
        static_cast<std::uint8_t>(a.B(kAreaKind) == 2 ? 3 : a.B(kAreaKind)),
        static_cast<std::uint8_t>((attr >> 1) & 1),
        static_cast<std::uint8_t>((attr & 0x28) == 0x28 ? 1 : (attr & 0x08) ? 3 : 0),
        static_cast<std::uint8_t>(((attr >> 1) & 1) | areaBit << 1 | ((attr >> 6) & 1) << 2 | 0x18)};
  });
}

// SetText takes the target offset and the room there; the offset inside Text, B or W belongs to
// the source. Bytes not set here keep what the defaults, the events and the areas left.
void ConvertMainConfig(SourceView c, MainConfig& cfg, Plan& plan) {
  cfg.SetCommPort(c.B(2));
  cfg.SetU16(2, c.W(3));
  cfg.SetU16(4, c.B(7));
  cfg.SetU16(6, 45);
  SetText(cfg, 8, 70, c.Text(8));
  SetText(cfg, 79, 70, c.Text(79));
  for (int k = 0; k < 5; ++k) SetText(cfg, 150 + 41 * k, 40, c.Text(150 + 41 * k));
  SetText(cfg, 355, 66, c.Text(751));
  SetText(cfg, 422, 66, c.Text(812));
  for (int k = 0; k < 3; ++k) cfg.SetU16(556 + 2 * k, c.W(565 + 2 * k));
  for (int k = 0; k < 5; ++k) SetText(cfg, 562 + 6 * k, 5, CheckedTime(c, 571 + 6 * k, plan));
  SetText(cfg, 592, 5, CheckedTime(c, 637, plan));
  cfg.SetNewUserSecurity(LevelCap(c.W(1289)));
  cfg.SetU16(628, c.W(1291));
  std::copy_n(c.data() + 1293, 4, &cfg.raw[630]);
  SetText(cfg, 634, 70, c.Text(1117));
  SetText(cfg, 705, 60, c.Text(1297));
  SetText(cfg, 766, 35, c.Text(1374));
  cfg.SetU8(803, c.B(1471));
  cfg.SetU8(804, c.B(1500) != 0);
  // Inverted: a zero source byte stores 1. Byte 1499 below is treated the same way.
  cfg.SetU8(805, c.B(1495) == 0);
  cfg.SetU8(806, c.B(1473));
  cfg.SetU8(807, c.B(1475));
  cfg.SetU8(808, c.B(1476));
  cfg.SetU8(809, 1);
  cfg.SetU8(810, c.B(1491));
  cfg.SetU8(811, 1);
  cfg.SetU8(812, c.B(1493));
  cfg.SetU8(813, c.B(1494));
  cfg.SetU8(814, c.B(1499) == 0);
  cfg.SetU16(815, c.W(1479));
  cfg.SetU16(817, c.W(1481));
  cfg.SetU16(819, c.B(1522));
  cfg.SetU16(821, c.B(1523));
  cfg.SetU16(823, c.W(1483));
  cfg.SetU16(825, c.W(1485));
  cfg.SetU16(827, c.W(1487));
  SetText(cfg, 836, 3, c.Text(1358));
  // Whole division drops the remainder: 150 becomes 2, and a value under 60 becomes 0.
  cfg.SetU16(840, static_cast<std::uint16_t>(c.W(1477) / 60));
  SetText(cfg, 842, 70, "Loading .....");
  SetText(cfg, 913, 70, "Selection [Enter=Quit]? ");
  SetText(cfg, 986, 40, c.Text(355));
  SetText(cfg, 1027, 40, c.Text(396));
  SetText(cfg, 1291, 40, c.Text(1258));
  cfg.SetHighSecurityLevel(32000);
}

void ConvertExtConfig(SourceView c, ExtConfig& ext, Plan& plan) {
  SetText(ext, 0, 66, c.Text(1056));
  SetText(ext, 67, 66, c.Text(kMsgBasePath));
  SetText(ext, 201, 12, "COM" + std::to_string(c.B(2)));
  SetText(ext, 214, 40, c.Text(437));
  SetText(ext, 255, 40, c.Text(478));
  ext.SetU8(787, c.B(2502));
  ext.SetU8(836, 11);
  ext.SetU16(838, c.W(1540));
  ext.SetU8(1004, c.B(2332));
  ext.SetU8(1005, c.B(2927) ? 2 : 0);
  ext.SetU8(1006, c.B(1490));
  for (int k = 0; k < 10; ++k) SetText(ext, 1129 + 61 * k, 60, c.Text(1552 + 61 * k));
  ext.SetU8(1740, c.B(1549));
  ext.SetU8(1741, c.B(3026));
  ext.SetAgeLineOff(c.B(2333) == 0);
  ext.SetU8(1791, c.B(1495) == 0);
  // The source byte is a yes or no: a non-zero value gives two nodes, not that number of nodes.
  ext.SetNodeCount(c.B(1538) ? 2 : 1);
  SetText(ext, 1848, 79, c.Text(3027));
  ext.SetU8(1932, c.B(2586));
  // Two source bytes share one target byte, the second in the upper half: 14 and 1 give 14 + 16 =
  // 0x1E.
  ext.SetU8(1936, static_cast<std::uint8_t>(c.B(1524) + 16 * c.B(1525)));
  ext.SetU8(2019, c.B(1496));
  ext.SetU8(2020, c.B(2163));
  // Each flag is reduced to 0 or 1 before its shift, so a source byte of 255 can't spill into
  // other bits. The bit order is not the order of the source offsets, and the two top bits are
  // always set: with only 2286 and 2283 non-zero the result is 0xD1.
  ext.SetU8(2024, static_cast<std::uint8_t>((c.B(2286) != 0) | (c.B(2284) != 0) << 1 | (c.B(2281) != 0) << 2 |
                                            (c.B(2282) != 0) << 3 | (c.B(2283) != 0) << 4 | (c.B(2285) != 0) << 5 |
                                            0xC0));
  ext.SetU16(2036, c.B(2947));
  ext.SetU8(2045, c.B(2502));
  SetText(ext, 2250, 40, c.Text(2503));
  ext.SetU8(2292, c.B(2330));
  ext.SetU8(2293, c.B(2331));
  ext.SetU16(2316, LevelCap(c.W(2334)));
  // The position in this table picks the target byte, from 2319 to 2325, so reordering the offsets
  // would move settings.
  static constexpr std::size_t kThreeState[7] = {1499, 1492, 2218, 2883, 2691, 1501, 1500};
  for (int k = 0; k < 7; ++k) ext.SetU8(2319 + k, ThreeState(c.B(kThreeState[k])));
  // Two runs of seven texts, back to back in the source because 595 + 6 * 7 is 637. The first text
  // of each run also goes into the main config, at 586 and 592.
  for (int j = 0; j < 7; ++j) {
    SetText(ext, 2326 + 6 * j, 5, CheckedTime(c, 595 + 6 * j, plan));
    SetText(ext, 2368 + 6 * j, 5, CheckedTime(c, 637 + 6 * j, plan));
  }
  ext.SetU8(2410, ThreeState(c.B(2692)) != 0);
  ext.SetU8(2411, c.B(2946));
  SetText(ext, 2547, 72, c.Text(934));
  ext.SetU16(2620, LevelCap(c.W(1504)));
  ext.SetU8(2623, c.B(1497) == 0);
  SetText(ext, 2629, 66, c.Text(873));
  SetText(ext, 2699, 15, c.Text(2930));
  for (int k = 0; k < 3; ++k) SetText(ext, 2715 + 41 * k, 40, c.Text(2696 + 41 * k));
  SetText(ext, 2841, 80, c.Text(2219));
  ext.SetU16(2932, c.B(2280));
  ext.SetU8(2937, ThreeState(c.B(1542)));
  ext.SetU8(2943, c.B(1472) == 0);
}

void FileAreasStep(const std::string& in, Plan& plan, Progress& progress) {
  static constexpr FileAreaLayout kLayout{kFileAreaSize, kFileName, kFilePath, kFileSecurity, kFileFlags, true};
  ConvertFileAreas(in, kFileSource, kLayout, plan, progress, [](SourceView a, FileAreaRecord& r) {
    std::uint8_t attr = a.B(kFileAttr);
    // Both bits change sense: a clear source bit sets the option. attr 0 gives 0x30, 1 gives 0x10
    // and 3 gives 0.
    r.SetOptions(static_cast<std::uint8_t>(((attr & 2) ? 0 : 0x10) | ((attr & 1) ? 0 : 0x20)));
  });
}

void ConvertUsers(const ImportDirs& dirs, Plan& plan, Progress& progress) {
  std::uint64_t count = 0;
  SourceBytes users = ReadUserFile(dirs, count);
  SourceBytes xi = ReadSource(PathIn(dirs.users, kExtSource), kMaxPointed * kUserExtSize, 0);
  // Taken from the real file size, so a partial record at the end doesn't count. A word index
  // stays below the read limit, so a number that passes the check below lies inside the buffer
  // even for a longer file.
  std::uint64_t xiCount = xi.fileSize / kUserExtSize;
  static const ByteBuffer kNone(kUserExtSize + 256, 0);

  UserFilesOut out = AddUserFiles(plan, count);
  for (std::size_t i = 0; i < count; ++i) {
    progress.Tick(static_cast<std::int64_t>(i));
    SourceView s = RecordAt(users, kUserSize, i);
    UserRecord u = CopyCommonUserFields(s);
    std::uint8_t attr = s.B(119);
    u.SetAttributes(attr);
    // The pointer is this user's own index, not the source's number, because the extended records
    // are written in user order.
    u.SetExtPointer(static_cast<std::int16_t>(i));

    std::uint16_t n = s.W(kUserExtNo);
    SourceView x(kNone.data());
    if (n < xiCount)
      x = RecordAt(xi, kUserExtSize, n);
    else
      plan.Note("User " + std::to_string(i) + " (" + u.Name() + "): USERSXI.BBS record " + std::to_string(n) +
                " lies beyond the end of the file; no extended data.");
    std::uint8_t attr2 = s.B(kUserAttr2);
    UserExtRecord e = FreshExtRecord(u, static_cast<int>(i));
    e.SetBirthday(x.Text(kXiBirthday, 8));
    // Bit 0 is always set; bit 9 is set when attr2 bit 0 is clear. With attr 0xA1 and attr2 4 the
    // sum is 1 + 4 + 0x80 + 0x200 = 0x285.
    e.SetExtAttributes(static_cast<std::uint16_t>(1 | ((attr >> 5) & 1) << 2 | ((attr2 >> 2) & 1) << 7 |
                                                  ((attr2 & 1) ? 0 : 1) << 9));
    std::copy_n(s.data() + 120, 4, &e.raw[47]);
    e.SetFirstTime("00:00");
    e.SetFirstDate(x.Text(kXiFirstDate, 8));
    std::copy_n(x.data() + kXiBoards, 25, &e.raw[66]);
    e.SetComment(x.Text(kXiComment, 79));
    e.SetAlias(x.Text(kXiAlias, 35));
    e.SetExpirationDate(x.Text(kXiExpiry, 8));
    // The two bytes trade places: the one named 171 goes first.
    e.SetU8(268, x.B(kXiByte171));
    e.SetU8(269, x.B(kXiByte170));
    e.SetStr(272, 8, u.LastDate());
    out.Add(u, e);
  }
}

void ConvertProtocols(const SourceBytes& src, Plan& plan, Progress& progress) {
  auto& out = plan.Add("VPROTO.BBS");
  for (int k = 0; k < kProtocolCount; ++k) {
    progress.Tick(k);
    SourceView p = RecordAt(src, kProtocolSize, k);
    ProtocolRecord r;
    std::string where = "PROTOCOL.RA record " + std::to_string(k + 1) + " (" + p.Text(kProtoName, 15) + "):";
    r.SetProtocolName(p.Text(kProtoName, 15));
    r.SetKey(p.B(kProtoKey));
    r.SetSetting17(2);
    r.SetSetting19(p.B(kProtoBatch) ? 20 : 1);
    r.SetSetting20(98);
    r.SetOptions(static_cast<std::uint8_t>((p.B(kProtoBoth) != 0) | (p.B(kProtoBatch) != 0) << 1));
    r.SetCommand1(p.Text(kProtoCmd1, 80));
    r.SetCommand2(p.Text(kProtoCmd2, 80));
    // The source is read at up to 80 characters but the target holds 66, so a loss is noted from
    // the source text before the setters store it.
    NoteCut(plan, where + " the command", p.Text(kProtoCmd3, 80), 66);
    NoteCut(plan, where + " the command", p.Text(kProtoCmd4, 80), 66);
    r.SetCommand3(p.Text(kProtoCmd3, 80));
    r.SetCommand4(p.Text(kProtoCmd4, 80));
    r.SetText1(p.Text(kProtoText1, 20));
    r.SetText2(p.Text(kProtoText2, 20));
    r.SetSetting454(p.B(kProtoSetting));
    NoteCut(plan, where + " the control string", p.Text(kProtoText3, 80), 60);
    NoteCut(plan, where + " the control string", p.Text(kProtoText4, 80), 60);
    r.SetText3(p.Text(kProtoText3, 80));
    r.SetText4(p.Text(kProtoText4, 80));
    Append(out, r);
  }
}

}  // namespace

std::string RemoteAccessMsgBasePath(const std::string& inputDir) {
  SourceBytes c = ReadFixed(inputDir, kConfigSource, kConfigBytes);
  return SourceView(c.bytes.data()).Text(kMsgBasePath);
}

void ConvertRemoteAccess(const ImportDirs& dirs, Plan& plan, Progress& progress) {
  const std::string& in = dirs.input;
  progress.Step({ReadingLine(in, {kConfigSource, kEventSource, kAreaSource})});
  MainConfig cfg;
  ExtConfig ext;
  ApplyNewSystemDefaults(cfg, ext);
  SourceBytes c = ReadFixed(in, kConfigSource, kConfigBytes);
  SourceBytes ev = ReadFixed(in, kEventSource, kEventsBytes);
  std::copy_n(ev.bytes.data(), kEventsBytes, &cfg.raw[MainConfig::kEventsOffset]);
  progress.EndStep();

  SourceView config(c.bytes.data());
  MsgAreasStep(in, config, cfg, plan, progress);

  progress.Step({"Writing ... 'CONFIG.BBS', 'VCONFIG.BBS' ..."});
  ConvertMainConfig(config, cfg, plan);
  ConvertExtConfig(config, ext, plan);
  // The four first words one after the other, then the levels interleaved,
  // four words a level.
  CopyLevelTables(cfg, ext, 9, [config](int t, int k) {
    // t is the table and k the level's place in it. Place 0 reads 1178 to 1184 for the four
    // tables; place 2 of table 1 reads 1186 + 2 + 8 = 1196.
    return config.W(k == 0 ? 1178 + 2 * t : 1186 + 2 * t + 8 * (k - 1));
  });
  AddConfigFiles(plan, cfg, ext);
  progress.EndStep();

  FileAreasStep(in, plan, progress);

  const std::string& u = dirs.users;
  progress.Step({ReadingLine(u, {dirs.usersName, kExtSource}) + " ",
                 "Writing ... 'USERS.BBS', 'VUSERS.BBS' ..."});
  ConvertUsers(dirs, plan, progress);
  progress.EndStep();

  ConvertLimitsStep(in, plan, progress);

  progress.Step({ReadingLine(in, {kProtocolSource}) + " Writing ... 'VPROTO.BBS' ..."});
  // ConvertProtocols does not check the length itself; it relies on this read asking for the full
  // number of records.
  SourceBytes protocols = ReadFixed(in, kProtocolSource, kProtocolCount * kProtocolSize);
  ConvertProtocols(protocols, plan, progress);
  progress.EndStep();
}

}  // namespace vntx::migrate
