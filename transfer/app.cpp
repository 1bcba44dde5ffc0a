#include "transfer/app.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "platform/doserror.h"
#include "platform/dospath.h"
#include "platform/fileio.h"
#include "transfer/convert.h"
#include "transfer/files.h"
#include "transfer/protocols.h"
#include "transfer/request.h"
#include "transfer/signals.h"
#include "transfer/terminal.h"

namespace vntx::transfer {
namespace {

bool IsXyLetter(char c) { return c == 'X' || c == '1' || c == 'Q' || c == 'Y' || c == 'G'; }

// Y runs as B inside the engine.
char EngineLetter(char c) { return c == 'Y' ? 'B' : c; }

// Files completed so far; every one added is announced to the session's
// completion hook, which rewrites the result file.
void Download(Session& s, const Request& req, std::vector<ResultLine>& done) {
  auto list = [&](const std::string& path, std::int64_t size) {
    done.push_back({path, size});
    s.FileCompleted();
  };
  auto sizeOf = [](const std::string& path) -> std::int64_t {
    auto f = File::TryOpen(HostPathOf(path), OpenMode::kRead);
    return f ? static_cast<std::int64_t>(f->Size()) : 0;
  };
  // A path longer than the list holds is refused like a missing file.
  auto tooLong = [&](const std::string& path) {
    if (path.size() <= kMaxListedPath) return false;
    s.ShowError("Unable to open", ProperCase(path));
    return true;
  };
  char r = req.letter;
  if (r == 'Z') {
    bool first = true;
    for (const auto& path : req.paths) {
      if (tooLong(path)) break;
      ZmodemSendResult z = ZmodemSend(s, path, first);
      first = false;
      if (z.ok && !z.skipped) list(path, sizeOf(path));
      if (!z.ok) break;
    }
    ZmodemEndSession(s);
  } else if (r == 'X' || r == '1') {
    if (!req.paths.empty() && !tooLong(req.paths[0]) && XySend(s, req.paths[0], r)) {
      list(req.paths[0], sizeOf(req.paths[0]));
    }
  } else if (r == 'Y' || r == 'Q' || r == 'G') {
    for (const auto& path : req.paths) {
      if (tooLong(path) || !XySend(s, path, EngineLetter(r))) break;
      list(path, sizeOf(path));
    }
    // After a cancel the session is over: there is no batch left to end.
    if (!CancelSignalled()) XySend(s, "", EngineLetter(r));
  }
}

// The completed entries of the received list (batch uploads).
void ListReceived(const Session& s, std::vector<ResultLine>& done) {
  for (const auto& e : s.received())
    if (e.complete) done.push_back({e.path, e.size});
}

void Upload(Session& s, const Request& req, std::vector<ResultLine>& done) {
  char r = req.letter;
  if (r == 'Z') {
    ZmodemReceive(s, req.uploadPath);
  } else if (IsXyLetter(r)) {
    bool ok = XyReceive(s, req.uploadPath, EngineLetter(r));
    if (ok && (r == 'X' || r == '1' || r == 'Q')) {
      std::int64_t size = 0;
      if (auto f = File::TryOpen(HostPathOf(SingleUploadPath(req.uploadPath)), OpenMode::kRead)) {
        size = static_cast<std::int64_t>(f->Size());
      }
      done.push_back({req.uploadPath, size});
    }
  }
  if (r == 'Z' || r == 'Y' || r == 'G') ListReceived(s, done);
}

// The result file is rewritten whole, under a work name renamed into place,
// at the start and after every completed file: whatever ends the run, even
// a SIGKILL, the BBS finds a true list of what completed. A list that has
// not changed since the last write is not written (and synced) again.
class ResultFile {
 public:
  explicit ResultFile(std::string path) : path_(std::move(path)) {}
  ~ResultFile() {
    if (first_.joinable()) first_.join();
  }
  ResultFile(const ResultFile&) = delete;
  ResultFile& operator=(const ResultFile&) = delete;

  // The empty list replacing the request. Its sync may take milliseconds
  // the caller would wait for, so it is written in the background while
  // the session starts; every later write waits for it first, so no file
  // is ever listed before it. Where the directory cannot be written in it
  // is written here, and the failure stops the run before the transfer.
  void Start(std::optional<std::uint32_t> seconds) {
    std::filesystem::path dir = std::filesystem::path(path_).parent_path();
    if (dir.empty()) dir = ".";
    if (access(dir.c_str(), W_OK | X_OK) != 0) return Write({}, seconds);
    last_ = ResultText({}, seconds);
    written_ = true;
    first_ = StartThreadWithoutSignals([this] {
      try {
        ReplaceFileAtomically(path_, last_.data(), last_.size());
      } catch (...) {
        firstFailure_ = std::current_exception();
      }
    });
  }

  void Write(const std::vector<ResultLine>& done, std::optional<std::uint32_t> seconds) {
    if (first_.joinable()) {
      first_.join();
      if (firstFailure_) std::rethrow_exception(std::exchange(firstFailure_, nullptr));
    }
    std::string text = ResultText(done, seconds);
    if (written_ && text == last_) return;
    ReplaceFileAtomically(path_, text.data(), text.size());
    last_ = std::move(text);
    written_ = true;
  }

 private:
  std::string path_;
  std::string last_;
  bool written_ = false;
  std::thread first_;
  std::exception_ptr firstFailure_;
};

}  // namespace

int FerrixMain(int argc, char** argv) {
  return RunProgram([&]() -> int {
    std::int64_t reserve = ParseReserve(argc > 1 ? argv[1] : nullptr);
    std::optional<Request> req;
    std::vector<std::uint8_t> raw;
    // A DOS program on this host may have written the name in any case.
    const std::string transferFile = MatchNameInDir(".", kTransferFileName);
    if (FileExists(transferFile)) {
      try {
        raw = ReadWholeFile(transferFile);
        req = ParseRequest(std::string(raw.begin(), raw.end()));
      } catch (const DosError&) {
        req.reset();
      }
    }
    if (!req) {
      std::cout << "This is FRX for filetransfers used in Vantorix\n"
                << "There is no reason why to run it from dos\n";
      return 0;
    }
    // The request is read: from here the transfer file holds the result.
    std::optional<std::uint32_t> noTime;
    if (req->upload) noTime = 0;
    ResultFile result(transferFile);
    result.Start(noTime);
    // SIGTERM, SIGINT and SIGHUP (a hang-up when the caller's line is our
    // terminal) end the session as the sysop's ESC does.
    InstallCancelSignals();

    std::unique_ptr<Line> line;
    std::string lineProblem;
    std::optional<LineSetting> setting = LineSettingForPort(req->port);
    if (!setting) {
      lineProblem = "VNTX_PORT_" + std::to_string(req->port) + " does not name a line";
    } else {
      try {
        line = OpenLine(*setting);
      } catch (const DosError& e) {
        lineProblem = RuntimeErrorReport(e);
      }
    }
    if (!line) {
      std::cerr << "FERRIX: port " << req->port << ": " << lineProblem << "\n";
      result.Write({}, noTime);
      return 0;
    }

    std::unique_ptr<LocalConsole> console = OpenLocalConsole(line->Descriptors());
    NullScreen silent;
    StatusScreen& screen = console ? console->screen() : silent;
    if (console) line->SetKeyPoll(console->keys());

    Session session(*line, screen, req->speed, reserve);
    // FERRIX_MESSAGES names a file that receives every message as a line
    // ("I first|second" or "E first|second"): for tests and diagnosis.
    std::FILE* messages = nullptr;
    if (const char* m = std::getenv("FERRIX_MESSAGES"); m != nullptr && *m != '\0') {
      messages = std::fopen(m, "a");
      if (messages != nullptr) {
        session.SetMessageLog([messages](bool error, std::string_view a, std::string_view b) {
          std::fprintf(messages, "%c %.*s|%.*s\n", error ? 'E' : 'I', static_cast<int>(a.size()), a.data(),
                       static_cast<int>(b.size()), b.data());
          std::fflush(messages);
        });
      }
    }
    auto secondsNow = [&]() -> std::optional<std::uint32_t> {
      if (!req->upload) return std::nullopt;
      return session.RunSeconds();
    };
    std::vector<ResultLine> done;
    session.SetCompletionHook([&] {
      if (!req->upload) return result.Write(done, std::nullopt);
      std::vector<ResultLine> received;
      ListReceived(session, received);
      result.Write(received, secondsNow());
    });
    session.ShowFrame(req->upload);
    if (req->upload) Upload(session, *req, done);
    else Download(session, *req, done);
    std::optional<std::uint32_t> seconds = secondsNow();
    result.Write(done, seconds);
    if (messages != nullptr) std::fclose(messages);
    if (req->upload) {
      screen.Line("Upload took : " + std::to_string(*seconds) + " seconds");
      screen.Clear(0x07);
    }
    return 0;
  });
}

}  // namespace vntx::transfer
