// Where the other packages keep what MIGRATE reads: byte offsets in their
// records, sizes of what is read, and record sizes. Only the fields that
// MIGRATE copies are named; everything else of those files is never looked
// at. A "text" is a length-prefixed string; Maximus keeps zero-ended ones.
#pragma once

#include <cstddef>

namespace vntx::migrate {

// QuickBBS 2.75.
namespace qbbs {
inline constexpr std::size_t kConfigBytes = 2084;   // of QUICKCFG.DAT
inline constexpr std::size_t kEventSize = 19;       // EVENTCFG.DAT
inline constexpr int kEventCount = 30;
inline constexpr std::size_t kMsgAreaSize = 148;    // MSGCFG.DAT
inline constexpr std::size_t kFileAreaSize = 234;   // FILECFG.DAT
inline constexpr std::size_t kUserSize = 158;       // USERS.BBS
inline constexpr std::size_t kAliasSize = 36;       // ALIAS.BBS, one str[35]
inline constexpr std::size_t kCombinedSize = 200;   // COMBINED.BBS, a byte per area
inline constexpr std::size_t kMsgBasePath = 822;    // text: where the user files live

// EVENTCFG.DAT record.
inline constexpr std::size_t kEventStatus = 0, kEventStart = 1, kEventSettings = 5, kEventDate = 8;

// MSGCFG.DAT record.
inline constexpr std::size_t kAreaName = 0, kAreaKind = 41, kAreaMsgKind = 42, kAreaOptionA = 43,
                             kAreaOptionB = 44, kAreaAddress = 45, kAreaOrigin = 46, kAreaFlags105 = 105,
                             kAreaRead = 112, kAreaWrite = 118, kAreaSysop = 130;

// FILECFG.DAT record.
inline constexpr std::size_t kFileName = 0, kFilePath = 67, kFileList = 134, kFileNoCheck = 201,
                             kFileSecurity = 204, kFileFlags = 206;

// USERS.BBS record (beyond the fields it shares with ours).
inline constexpr std::size_t kUserBirthDay = 154;  // dword day number
inline constexpr std::size_t kUserCombined = 150;  // word, COMBINED.BBS record
inline constexpr std::size_t kUserAlias = 152;     // word, ALIAS.BBS record
}  // namespace qbbs

// Remote Access 1.10/1.11.
namespace ra {
inline constexpr std::size_t kConfigBytes = 3186;  // of CONFIG.RA
inline constexpr std::size_t kEventsBytes = 570;   // of EVENTS.RA
inline constexpr std::size_t kMsgAreaSize = 128;   // MESSAGES.RA
inline constexpr std::size_t kFileAreaSize = 126;  // FILES.RA
inline constexpr std::size_t kUserSize = 158;      // USERS.BBS
inline constexpr std::size_t kUserExtSize = 253;   // USERSXI.BBS
inline constexpr std::size_t kProtocolSize = 550;  // PROTOCOL.RA
inline constexpr int kProtocolCount = 15;
inline constexpr std::size_t kMsgBasePath = 995;   // text in CONFIG.RA
inline constexpr std::size_t kAreaOptionBits = 2303;  // 200 bits in CONFIG.RA

// MESSAGES.RA record.
inline constexpr std::size_t kAreaName = 0, kAreaKind = 41, kAreaMsgKind = 42, kAreaAttr = 43,
                             kAreaRead = 48, kAreaWrite = 54, kAreaSysop = 60, kAreaOrigin = 66,
                             kAreaAddress = 127;

// FILES.RA record.
inline constexpr std::size_t kFileName = 0, kFileAttr = 31, kFilePath = 32, kFileSecurity = 114,
                             kFileFlags = 116;

// USERS.BBS record.
inline constexpr std::size_t kUserAttr2 = 151;   // byte
inline constexpr std::size_t kUserExtNo = 153;   // word, USERSXI.BBS record

// USERSXI.BBS record.
inline constexpr std::size_t kXiAlias = 0, kXiComment = 36, kXiFirstDate = 117, kXiBoards = 126,
                             kXiBirthday = 151, kXiExpiry = 160, kXiByte170 = 170, kXiByte171 = 171;

// PROTOCOL.RA record.
inline constexpr std::size_t kProtoName = 0, kProtoKey = 16, kProtoBatch = 18, kProtoBoth = 19,
                             kProtoCmd3 = 20, kProtoCmd4 = 101, kProtoCmd1 = 182, kProtoCmd2 = 344,
                             kProtoText3 = 263, kProtoText4 = 425, kProtoText1 = 506, kProtoText2 = 527,
                             kProtoSetting = 549;
}  // namespace ra

// Maximus 1.02 and 2.00 user file.
namespace max {
inline constexpr std::size_t kBaseSize = 180;      // what 1.02 records hold
inline constexpr std::size_t kV2Size = 240;        // 2.00 records
inline constexpr std::size_t kRecordLength = 161;  // byte: record length / 20
// Zero-ended texts and the bytes each may take.
inline constexpr std::size_t kName = 0, kNameLen = 36;
inline constexpr std::size_t kCity = 36, kCityLen = 36;
inline constexpr std::size_t kAlias = 72, kAliasLen = 21;
inline constexpr std::size_t kPhone = 93, kPhoneLen = 15;
inline constexpr std::size_t kPassword = 112, kPasswordLen = 16;
inline constexpr std::size_t kLastCall = 142, kLastCallLen = 19;  // "dd Mon yy hh:mm:ss"
inline constexpr std::size_t kCalls = 128, kVideo = 133, kBits = 138, kPriv = 140, kDelFlags = 164,
                             kUploadKb = 166, kDownloadKb = 168, kScreenLen = 175, kCredit = 176,
                             kPending = 178;
// 2.00 places.
inline constexpr std::size_t kV2LastCall = 192;  // DOS date word, then DOS time word
inline constexpr std::size_t kV2UploadKb = 202, kV2DownloadKb = 206;  // dwords
inline constexpr unsigned kVideoAnsi = 1;
}  // namespace max

}  // namespace vntx::migrate
