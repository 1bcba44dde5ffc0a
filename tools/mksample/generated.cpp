// Large generated user bases for benchmarks and stress tests.
#include <algorithm>
#include <filesystem>
#include <numeric>
#include <random>
#include <stdexcept>

#include "records/config.h"
#include "tools/mksample/build.h"
#include "tools/mksample/mksample.h"

namespace vntx::mksample {
namespace {

// The escapes put bytes above 0x7F into some names, so keys and file names made from them meet
// more than plain ASCII. An entry can be added or removed freely, because the counts below follow
// the arrays, but the same seed then gives other names.
const char* const kFirst[] = {"Aino", "Bert", "Cecilia", "Dmitri", "Eva", "Frank", "Greta", "Hugo",
                              "Ilona", "Jussi", "Karin", "Lars", "Maija", "Niko", "Outi", "Pekka",
                              "Queenie", "Risto", "Sanna", "Timo", "Ulla", "Ville", "Wilma", "Xavier",
                              "Yrj\x94", "Zelda", "\x8Eke", "\x90mile", "J\x81rgen", "Ren\x82", "S\x94ren", "Mar\x84"};
// The last entry is split into two literals because a hex escape takes in every hex digit after
// it, and the "be" of "berg" would be read as part of the number.
const char* const kLast[] = {"Virtanen", "Korhonen", "Nieminen", "M\x84kinen", "Smith", "Jones", "Brown",
                             "Miller", "Dupont", "Martin", "Schmidt", "Schneider", "Rossi", "Russo",
                             "Garcia", "Lopez", "Andersson", "Johansson", "Nowak", "Kowalski", "Novak",
                             "Horvat", "Murphy", "Kelly", "Berg", "Lund", "Dahl", "Holm", "Str\x94m",
                             "M\x81ller", "Lef\x8Avre", "\x8F" "berg"};
constexpr int kFirstCount = static_cast<int>(std::size(kFirst));
constexpr int kLastCount = static_cast<int>(std::size(kLast));
constexpr int kNameSpace = kFirstCount * 26 * kLastCount;  // names without a second initial

// A unique name for every index below kFirstCount * 26 * 26 * kLastCount.
std::string NameOf(int i) {
  // The index is read as a mixed-radix number: first name, initial, last name, and what remains
  // becomes a second initial. With 32 names in each list, index 33 gives "Bert B. Virtanen", and
  // 26624, the first past kNameSpace, gives "Aino A.A Virtanen".
  int f = i % kFirstCount;
  i /= kFirstCount;
  int a = i % 26;
  i /= 26;
  int l = i % kLastCount;
  i /= kLastCount;
  std::string name = std::string(kFirst[f]) + " " + static_cast<char>('A' + a) + ".";
  if (i > 0) name += static_cast<char>('A' + i - 1);
  return name + " " + kLast[l];
}

}  // namespace

void WriteGeneratedUserBase(const std::string& dirArg, const GeneratedOptions& o) {
  // Checked before anything is created on disk. The upper limit also stays well inside the range
  // in which NameOf gives unique names.
  if (o.users < 0 || o.users > 100000) throw std::invalid_argument("--users must be 0..100000");
  std::filesystem::create_directories(dirArg);
  // The path is stored in VCONFIG.BBS further down, so it is made absolute to hold whatever
  // directory a reader starts in.
  std::string dir = std::filesystem::absolute(dirArg).lexically_normal().string();
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  // This one generator drives the shuffles and all the picks. Adding, dropping or moving a draw
  // changes the values after it for the same seed.
  std::mt19937 rng(o.seed);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };

  // Names drawn without repetition from a permutation of the name space.
  std::vector<int> ids(static_cast<std::size_t>(std::max(o.users, kNameSpace)));
  // The list holds at least kNameSpace indexes, so a small base draws from all names without a
  // second initial. A base of more than 26624 users gets exactly one index per user.
  std::iota(ids.begin(), ids.end(), 0);
  std::shuffle(ids.begin(), ids.end(), rng);

  std::vector<UserRecord> users(static_cast<std::size_t>(o.users));
  std::vector<int> extOwner;
  static const std::uint16_t kLevels[] = {5, 10, 10, 20, 20, 20, 50, 100, 200, 32000};
  for (int n = 0; n < o.users; ++n) {
    UserRecord& u = users[n];
    u.SetName(NameOf(ids[n]));
    u.SetCity(kLast[pick(kLastCount)] + std::string("ville"));
    u.SetPassword("PW" + std::to_string(rng() % 100000));
    u.SetDataPhone("555-" + std::to_string(1000 + pick(9000)));
    u.SetLastTime(TimeText(pick(24), pick(60)));
    int r = pick(100);
    // About one user in a hundred has an empty last date; the others were last on 0 to 1499 days
    // ago.
    u.SetLastDate(r == 0 ? std::string() : DaysAgoText(pick(1500)));
    std::uint8_t attr = UserRecord::kAnsiGraphics | UserRecord::kMorePrompts;
    // pick(100) gives 0 to 99, so 0 percent marks nobody and 100 percent everybody; in between the
    // share is only approximate. The kNoKill draw is separate, so a user can carry both marks.
    if (pick(100) < o.deletedPercent) attr |= UserRecord::kDeleted;
    if (pick(100) < 2) attr |= UserRecord::kNoKill;
    u.SetAttributes(attr);
    u.SetSecurity(kLevels[pick(10)]);
    u.SetCalls(static_cast<std::uint16_t>(pick(3000)));
    u.SetMsgsPosted(static_cast<std::uint16_t>(pick(500)));
    u.SetHighMsgRead(static_cast<std::uint16_t>(pick(60000)));
    u.SetUploads(static_cast<std::uint16_t>(pick(100)));
    u.SetDownloads(static_cast<std::uint16_t>(pick(400)));
    u.SetUploadKb(static_cast<std::uint16_t>(pick(60000)));
    u.SetDownloadKb(static_cast<std::uint16_t>(pick(60000)));
    u.SetScreenLength(24);
    u.SetAge(static_cast<std::uint8_t>(pick(10) == 0 ? 255 : 15 + pick(60)));
    // No extended record yet: the real position is known only after the shuffle below. Users left
    // out of extOwner keep the -1, and BuildIndex then uses their name key.
    u.SetExtPointer(-1);
    if (pick(100) >= 2) extOwner.push_back(n);  // 2 % have no extended record
  }
  // Extended records in an order of their own, a few orphans among them.
  for (int k = 0; k < o.users / 200; ++k) extOwner.push_back(-1);
  // There is one orphan per 200 users, so none below 200. After the shuffle a record's position no
  // longer tells whose it is.
  std::shuffle(extOwner.begin(), extOwner.end(), rng);
  std::vector<UserExtRecord> exts(extOwner.size());
  for (std::size_t p = 0; p < exts.size(); ++p) {
    UserExtRecord& e = exts[p];
    int owner = extOwner[p];
    e.SetName(owner < 0 ? "Orphan " + std::to_string(p) : users[owner].Name());
    e.SetBirthday(DaysAgoText(6000 + pick(20000)));
    e.SetExtAttributes(static_cast<std::uint16_t>(pick(1024)));
    // First dates lie 1500 to 1999 days back, so they always come before the last date, which is
    // at most 1499 days back.
    e.SetFirstDate(DaysAgoText(1500 + pick(500)));
    e.SetFirstTime("12:34");
    e.SetComment("Generated user");
    e.SetUserPointer(static_cast<std::int16_t>(owner));
    if (pick(100) < 30) e.SetAlias("Handle" + std::to_string(p));
    e.SetTotalTime(pick(100000));
    e.SetFirstMenu("MAIN");
    e.SetLanguageFile("ENGLISH");
    // The field is a signed 16-bit number. Without the cap, position 32768 would turn negative and
    // BuildIndex would take the user as having no extended record.
    if (owner >= 0) users[owner].SetExtPointer(static_cast<std::int16_t>(std::min<std::size_t>(p, 32767)));
  }

  WriteRecords(dir + "/USERS.BBS", users);
  WriteRecords(dir + "/VUSERS.BBS", exts);
  // This has to come after the loop above, because the index reads both the extended pointers and
  // the aliases set there.
  WriteRecords(dir + "/NAMEIDX.BBS", BuildIndex(users, exts));
  if (o.lastRead) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(o.users) * LastReadRecord::kSize);
    for (int n = 0; n < o.users; ++n) {
      LastReadRecord r = LastReadOf(n);
      // Record n sits at n times kSize, the same order as USERS.BBS. The index is widened before
      // the multiplication.
      std::copy(r.raw.begin(), r.raw.end(), bytes.begin() + static_cast<std::ptrdiff_t>(n) * LastReadRecord::kSize);
    }
    WriteWholeFile(dir + "/LASTREAD.BBS", bytes.data(), bytes.size());
  }
  MainConfig c;
  c.SetSysopName(users.empty() ? "Sysop" : users[0].Name());
  c.SetBbsName("Generated BBS");
  WriteWholeFile(dir + "/CONFIG.BBS", c.raw.data(), c.raw.size());
  ExtConfig x;
  std::filesystem::create_directories(dir + "/USERINFO");
  x.SetUserInfoPath(dir + "/USERINFO");
  x.SetNodePath(dir);
  WriteWholeFile(dir + "/VCONFIG.BBS", x.raw.data(), x.raw.size());
  // Info files for a few users, deleted ones among them.
  for (int n = 0; n < o.users; n += 97) {
    // Users 0, 97, 194 and so on get a file, so a base of 1000 has 11 of them. The USERINFO
    // directory was created above for this.
    std::string text = users[n].Name() + "\r\n";
    WriteWholeFile(dir + "/USERINFO/" + UserInfoFileName(users[n].Name()), text.data(), text.size());
  }
}

}  // namespace vntx::mksample
