#include <windows.h>
#include <wincrt.h>

#include <sys/types.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "standin_state.hpp"

namespace {

// Values kept in state.pathAccess; 0 means no override, which is also what a path without an entry
// gets from accessOverride.
constexpr int pathMissing = 1;
constexpr int pathReadOnly = 2;

/// Narrow text in the ANSI code page as UTF-8, the encoding of Linux file names.
std::string ansiToUtf8(const char* text) {
  // With the UTF-8 code page, or with empty input, the bytes already are what Linux expects and
  // are returned as they stand.
  if (GetACP() == CP_UTF8 || !*text) return text;
  // Two passes per conversion: a call with a null buffer and input length -1 asks for the size
  // including the terminator, and the second call fills a buffer of that size.
  const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  // If the size query fails, the bytes are passed on unconverted instead of being dropped.
  if (length <= 0) return text;
  std::u16string wide(std::size_t(length), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], length);
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(std::size_t(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, &out[0], size, nullptr, nullptr);
  // The converted size counts the terminating zero, so the string is cut back to the text before
  // it.
  out.resize(std::strlen(out.c_str()));
  return out;
}

// Same two-pass conversion from UTF-16, but a failed size query yields an empty string rather than
// the raw input.
std::string wideToUtf8(const WCHAR* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string out(std::size_t(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], size, nullptr, nullptr);
  out.resize(std::strlen(out.c_str()));
  return out;
}

/// The access a test gave the mapped path or, for a missing folder, one of its parents.
int accessOverride(const std::string& mapped) {
  const auto& overrides = win32_standin::state().pathAccess;
  // With no overrides at all, the lookup and the parent scan are skipped.
  if (overrides.empty()) return 0;
  auto exact = overrides.find(mapped);
  // An exact entry of 0 does not end the search; the path can still be hidden by a missing
  // ancestor below.
  if (exact != overrides.end() && exact->second) return exact->second;
  // Any entry marked missing hides everything under it: marking "/r/C/a" missing makes
  // "/r/C/a/b.txt" missing, while "/r/C/ab" is untouched because the next character must be '/'.
  for (const auto& entry : overrides) {
    if (entry.second == pathMissing && mapped.size() > entry.first.size() &&
        mapped.compare(0, entry.first.size(), entry.first) == 0 && mapped[entry.first.size()] == '/') {
      return pathMissing;
    }
  }
  return 0;
}

// Parent of a mapped path: "/r/C/a/b" gives "/r/C/a", "/x" gives "/", and a name without '/' gives
// ".".
std::string parentOf(const std::string& mapped) {
  const std::size_t slash = mapped.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : mapped.substr(0, slash);
}

// Checks run in a fixed order: test-marked missing, real existence, then write (mode bit 2) and
// read (bit 4). A read-only override refuses writes even where the file system would allow them.
// Each failure sets errno and returns -1.
int accessMapped(const std::string& mapped, int mode) {
  const int override = accessOverride(mapped);
  if (override == pathMissing) {
    errno = ENOENT;
    return -1;
  }
  // An existence failure reports ENOENT whatever errno the real access call left.
  if (::access(mapped.c_str(), F_OK) != 0) {
    errno = ENOENT;
    return -1;
  }
  if ((mode & 2) && (override == pathReadOnly || ::access(mapped.c_str(), W_OK) != 0)) {
    errno = EACCES;
    return -1;
  }
  if ((mode & 4) && ::access(mapped.c_str(), R_OK) != 0) {
    errno = EACCES;
    return -1;
  }
  return 0;
}

// Text mode as Windows' C run time has it: "\n" goes out as "\r\n", "\r\n" comes back as "\n".
struct TextFile {
  // The real FILE under a text-mode stream; textClose closes it and frees this cookie.
  FILE* file;
};

// Reads up to size bytes, turning each "\r\n" pair into one "\n"; a lone '\r' is kept and the byte
// after it is pushed back for the next read. Example: bytes "a\r\nb" come back as "a\nb", 3 bytes.
// A '\r' that is the last byte before end of file stays as '\r'.
ssize_t textRead(void* cookie, char* buffer, size_t size) {
  FILE* file = static_cast<TextFile*>(cookie)->file;
  size_t count = 0;
  while (count < size) {
    int ch = std::getc(file);
    if (ch == EOF) break;
    if (ch == '\r') {
      const int next = std::getc(file);
      if (next == '\n') {
        ch = '\n';
      } else if (next != EOF) {
        std::ungetc(next, file);
      }
    }
    buffer[count++] = char(ch);
  }
  // Bytes already read are returned even if an error follows; an error only reaches the caller
  // when nothing was read, and plain end of file gives 0.
  if (count == 0 && std::ferror(file)) return -1;
  return ssize_t(count);
}

// Puts a '\r' before every '\n' but returns the caller's size, so the cookie stream counts the
// bytes it handed down, not the added ones. Example: "a\nb" (3 bytes) writes "a\r\nb" (4 bytes)
// and returns 3.
ssize_t textWrite(void* cookie, const char* buffer, size_t size) {
  FILE* file = static_cast<TextFile*>(cookie)->file;
  std::string translated;
  // Room for one added byte per eight; texts with more newlines just make the string grow.
  translated.reserve(size + size / 8);
  for (size_t i = 0; i < size; ++i) {
    if (buffer[i] == '\n') translated.push_back('\r');
    translated.push_back(buffer[i]);
  }
  // The text stream buffers; what it hands down here is what a flush must put on disk.
  if (std::fwrite(translated.data(), 1, translated.size(), file) != translated.size()) return -1;
  if (std::fflush(file) != 0) return -1;
  return ssize_t(size);
}

// Offsets are those of the real file, carriage returns included; the new position is written back
// through position, as fopencookie requires of a seek function.
int textSeek(void* cookie, off64_t* position, int whence) {
  FILE* file = static_cast<TextFile*>(cookie)->file;
  if (fseeko(file, *position, whence) != 0) return -1;
  *position = ftello(file);
  return 0;
}

// Closing the cookie stream ends here: the real file is closed, the cookie allocated in openMapped
// is freed, and fclose's result is passed on.
int textClose(void* cookie) {
  TextFile* text = static_cast<TextFile*>(cookie);
  const int result = std::fclose(text->file);
  delete text;
  return result;
}

// Records the request before any check, so rejected calls also show in state.fileOpenings. It then
// checks the share flag (only the four _SH_DENY values pass; it is not used further here), turns
// the Windows mode into a POSIX one, applies the test overrides to the path and its parent, and
// opens with fopen. Example: "rt+" becomes POSIX "r+", counts as writing and is wrapped for text.
FILE* openMapped(const std::string& given, const char* mode, int shflag) {
  auto& state = win32_standin::state();
  const std::string mapped = win32_standin::mapPath(given);
  state.fileOpenings.push_back({given, mapped, mode ? mode : "", shflag});
  // A null mode is recorded above as an empty string, then refused here like an empty name.
  if (!mode || given.empty()) {
    errno = EINVAL;
    return nullptr;
  }
  if (shflag != _SH_DENYRW && shflag != _SH_DENYWR && shflag != _SH_DENYRD && shflag != _SH_DENYNO) {
    errno = EINVAL;
    return nullptr;
  }
  std::string posixMode;
  bool binary = false;
  bool writes = false;
  // Only one of 'r', 'w' and 'a' may appear; 't' and other letters are skipped, and a ',' ends the
  // scan.
  for (const char* c = mode; *c; ++c) {
    if (*c == 'r' || *c == 'w' || *c == 'a') {
      if (!posixMode.empty()) {
        errno = EINVAL;
        return nullptr;
      }
      posixMode.push_back(*c);
      // 'w' and 'a' write; a '+' anywhere makes every mode write.
      writes = writes || *c != 'r';
    } else if (*c == '+') {
      writes = true;
    } else if (*c == 'b') {
      binary = true;
    } else if (*c == ',') {
      break;  // "ccs=" encodings are not offered
    }
  }
  if (posixMode.empty()) {
    errno = EINVAL;
    return nullptr;
  }
  // '+' is added once, after the letter, however often and wherever it appeared, so "+r" becomes
  // "r+".
  if (std::strchr(mode, '+')) posixMode.push_back('+');
  // A missing parent, or a missing ancestor of it, makes every open fail, including ones that
  // would create the file.
  if (accessOverride(parentOf(mapped)) == pathMissing || accessOverride(mapped) == pathMissing) {
    errno = ENOENT;
    return nullptr;
  }
  // Read-only overrides only stop modes that write; reading such a path goes on to fopen.
  if (writes && (accessOverride(parentOf(mapped)) == pathReadOnly || accessOverride(mapped) == pathReadOnly)) {
    errno = EACCES;
    return nullptr;
  }
  FILE* file = std::fopen(mapped.c_str(), posixMode.c_str());
  // A failed open returns null with fopen's errno; binary mode returns the real FILE unwrapped.
  if (!file || binary) return file;
  TextFile* cookie = new TextFile{file};
  // The cookie stream gets the same POSIX mode, so its reads and writes go through textRead and
  // textWrite.
  FILE* text = fopencookie(cookie, posixMode.c_str(), {textRead, textWrite, textSeek, textClose});
  // If wrapping fails, the real file is closed and null returned with the errno fopencookie left.
  if (!text) {
    std::fclose(file);
    delete cookie;
  }
  return text;
}

/// Copies [begin, end) into out when given, cut to capacity - 1 characters.
void copyPart(const char* begin, const char* end, char* out, std::size_t capacity) {
  // A null output is skipped, so callers can ask for only some parts; capacity must be at least 1,
  // since capacity - 1 is the longest kept text.
  if (!out) return;
  std::size_t length = std::size_t(end - begin);
  if (length > capacity - 1) length = capacity - 1;
  std::memcpy(out, begin, length);
  out[length] = '\0';
}

/// The ends of the parts of a Windows path: drive, directory, base name, extension.
struct PathParts {
  const char* driveEnd;
  const char* dirEnd;
  const char* nameEnd;
  const char* end;
};

// One scan: a ':' as second character marks a drive whatever the first one is, the last '\\' or
// '/' ends the directory, and the last '.' after it starts the extension. Example:
// "C:\\a\\b.tar.gz" gives drive "C:", directory "\\a\\", name "b.tar" and extension ".gz";
// "x\\.cfg" gives an empty name and extension ".cfg".
PathParts splitParts(const char* path) {
  PathParts parts;
  const char* at = path;
  if (path[0] && path[1] == ':') at += 2;
  parts.driveEnd = at;
  const char* lastSeparator = nullptr;
  const char* lastDot = nullptr;
  for (const char* c = at; *c; ++c) {
    if (*c == '\\' || *c == '/') {
      lastSeparator = c;
      // A dot before a later separator belongs to a folder name, so it is forgotten.
      lastDot = nullptr;
    } else if (*c == '.') {
      lastDot = c;
    }
  }
  parts.end = at + std::strlen(at);
  parts.dirEnd = lastSeparator ? lastSeparator + 1 : at;
  parts.nameEnd = lastDot ? lastDot : parts.end;
  return parts;
}

// Tests can freeze the clock with state.clockFixed; otherwise the real local time comes from
// localtime_r.
std::tm localNow() {
  const auto& state = win32_standin::state();
  if (state.clockFixed) return state.fixedLocalTime;
  std::tm local = {};
  const std::time_t now = std::time(nullptr);
  localtime_r(&now, &local);
  return local;
}

}  // namespace

namespace win32_standin {

// Maps a Windows path under state().driveRoot: "D:\\x\\\\y\\" becomes driveRoot + "/D/x/y", with
// the drive letter uppercased, backslashes turned into '/', repeated separators merged and
// trailing ones dropped. A path rooted with '\\' but no drive goes under drive C; relative paths
// and paths starting with '/' keep their form.
std::string mapPath(const std::string& path) {
  std::string out;
  std::string rest = path;
  if (rest.size() >= 2 && rest[1] == ':' && std::isalpha((unsigned char)rest[0])) {
    out = state().driveRoot + "/" + char(std::toupper((unsigned char)rest[0])) + "/";
    rest = rest.substr(2);
  } else if (!rest.empty() && rest[0] == '\\') {
    out = state().driveRoot + "/C/";  // rooted without a drive: the current drive
  }
  for (char c : rest) {
    if (c == '\\') c = '/';
    // Separators only merge once out has text, so a path starting with '/' keeps one leading '/'.
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out.push_back(c);
  }
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

}  // namespace win32_standin

FILE* _fsopen(const char* filename, const char* mode, int shflag) {
  if (!filename) {
    errno = EINVAL;
    return nullptr;
  }
  // The name is converted from the ANSI code page before mapping; the mode stays narrow.
  return openMapped(ansiToUtf8(filename), mode, shflag);
}

FILE* _wfsopen(const WCHAR* filename, const WCHAR* mode, int shflag) {
  if (!filename || !mode) {
    errno = EINVAL;
    return nullptr;
  }
  // The mode's narrow copy lives in narrowMode for the whole openMapped call, whose pointer into
  // it is only used during that call.
  const std::string narrowMode = wideToUtf8(mode);
  return openMapped(wideToUtf8(filename), narrowMode.c_str(), shflag);
}

int _access(const char* path, int mode) {
  // Only bits 2 (write) and 4 (read) are accepted; mode 0 checks existence only.
  if (!path || (mode & ~6)) {
    errno = EINVAL;
    return -1;
  }
  return accessMapped(win32_standin::mapPath(ansiToUtf8(path)), mode);
}

int _waccess(const WCHAR* path, int mode) {
  if (!path || (mode & ~6)) {
    errno = EINVAL;
    return -1;
  }
  return accessMapped(win32_standin::mapPath(wideToUtf8(path)), mode);
}

// A null path empties every given output; otherwise each part is cut to the _MAX_ size of its kind
// without any error report.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext) {
  if (!path) {
    for (char* out : {drive, dir, fname, ext}) {
      if (out) *out = '\0';
    }
    return;
  }
  const PathParts parts = splitParts(path);
  copyPart(path, parts.driveEnd, drive, _MAX_DRIVE);
  copyPart(parts.driveEnd, parts.dirEnd, dir, _MAX_DIR);
  copyPart(parts.dirEnd, parts.nameEnd, fname, _MAX_FNAME);
  copyPart(parts.nameEnd, parts.end, ext, _MAX_EXT);
}

// Each buffer and its size must be both given or both absent; a null path or a mismatch clears
// every usable output and returns EINVAL. Unlike _splitpath, a part that does not fit clears all
// outputs and returns ERANGE instead of being cut.
errno_t _splitpath_s(const char* path, char* drive, std::size_t driveNumberOfElements, char* dir,
                     std::size_t dirNumberOfElements, char* fname, std::size_t nameNumberOfElements, char* ext,
                     std::size_t extNumberOfElements) {
  struct Output {
    char* buffer;
    std::size_t size;
  };
  const Output outputs[] = {{drive, driveNumberOfElements},
                            {dir, dirNumberOfElements},
                            {fname, nameNumberOfElements},
                            {ext, extNumberOfElements}};
  bool invalid = !path;
  for (const Output& output : outputs) invalid = invalid || (!output.buffer) != (output.size == 0);
  auto clearAll = [&]() {
    for (const Output& output : outputs) {
      if (output.buffer && output.size) output.buffer[0] = '\0';
    }
  };
  if (invalid) {
    clearAll();
    errno = EINVAL;
    return EINVAL;
  }
  const PathParts parts = splitParts(path);
  // Consecutive bounds delimit the four parts, so part i runs from bounds[i] to bounds[i + 1].
  const char* bounds[] = {path, parts.driveEnd, parts.dirEnd, parts.nameEnd, parts.end};
  for (int i = 0; i < 4; ++i) {
    // A part must be shorter than its buffer to leave room for the zero: a directory "\\a\\" of 3
    // characters needs a size of at least 4.
    if (outputs[i].buffer && std::size_t(bounds[i + 1] - bounds[i]) >= outputs[i].size) {
      clearAll();
      errno = ERANGE;
      return ERANGE;
    }
  }
  // All sizes were checked before this loop, so a failure never leaves some parts written and
  // others not.
  for (int i = 0; i < 4; ++i) {
    if (outputs[i].buffer) copyPart(bounds[i], bounds[i + 1], outputs[i].buffer, outputs[i].size);
  }
  return 0;
}

void _tzset() { tzset(); }

// Writes "MM/DD/YY" into a caller buffer of at least 9 characters; each field is taken modulo 100,
// so the text is always 8 characters plus the zero.
char* _strdate(char* datestr) {
  const std::tm local = localNow();
  std::snprintf(datestr, 9, "%02u/%02u/%02u", unsigned(local.tm_mon + 1) % 100, unsigned(local.tm_mday) % 100,
                unsigned(local.tm_year) % 100);
  return datestr;
}

// Writes "HH:MM:SS" the same way, from the same frozen or real clock.
char* _strtime(char* timestr) {
  const std::tm local = localNow();
  std::snprintf(timestr, 9, "%02u:%02u:%02u", unsigned(local.tm_hour) % 100, unsigned(local.tm_min) % 100,
                unsigned(local.tm_sec) % 100);
  return timestr;
}

// Maps ostream open modes to a run-time mode: app gives "a", in without trunc gives "r+", anything
// else "w", and in with "a" or "w" adds '+'; 'b' or 't' then picks binary or text. Example:
// in|out|trunc becomes "w+t". The file goes through _fsopen, so it is logged and path-mapped, and
// a failed open sets failbit.
CrtOutputFileStream::CrtOutputFileStream(const char* filename, std::ios_base::openmode mode, int shflag)
    : std::ostream(nullptr), file_(nullptr) {
  const bool binary = mode & std::ios_base::binary;
  const bool append = mode & std::ios_base::app;
  const bool read = mode & std::ios_base::in;
  std::string crtMode = append ? "a" : (read && !(mode & std::ios_base::trunc)) ? "r+" : "w";
  if (read && crtMode != "r+") crtMode += "+";
  crtMode += binary ? "b" : "t";
  file_ = filename ? _fsopen(filename, crtMode.c_str(), shflag) : nullptr;
  buffer_.file = file_;
  rdbuf(&buffer_);
  if (!file_) setstate(std::ios_base::failbit);
}

// For text mode this also closes the real file through textClose.
CrtOutputFileStream::~CrtOutputFileStream() {
  if (file_) std::fclose(file_);
}

// Called for single characters; eof means there is nothing to write and is reported as success,
// while a missing file or a failed fputc returns eof so the stream sees the failure.
CrtOutputFileStream::Buffer::int_type CrtOutputFileStream::Buffer::overflow(int_type ch) {
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  if (!file || std::fputc(ch, file) == EOF) return traits_type::eof();
  return ch;
}

// Writes blocks straight to the FILE and returns how many bytes went out; with no file nothing is
// written.
std::streamsize CrtOutputFileStream::Buffer::xsputn(const char* text, std::streamsize count) {
  if (!file) return 0;
  return std::streamsize(std::fwrite(text, 1, std::size_t(count), file));
}

// A missing file or a failed fflush reports -1 to the stream.
int CrtOutputFileStream::Buffer::sync() { return file && std::fflush(file) == 0 ? 0 : -1; }
