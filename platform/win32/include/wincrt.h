#pragma once
// The C run-time calls of Windows that Linux's C library lacks: shared file
// opening with Windows' text mode, access checks, path splitting and the
// date and time texts. Windows paths ("C:\dir\file", either separator,
// doubled separators) are mapped onto a folder that tests choose; a path that
// starts with '/' is taken as a Linux path as it stands.

#include "wintypes.h"

#include <cstdio>
#include <ostream>
#include <streambuf>

#define _SH_DENYRW 0x10
#define _SH_DENYWR 0x20
#define _SH_DENYRD 0x30
#define _SH_DENYNO 0x40

#define _MAX_PATH 260
#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256

/// Opens a file for sharing; mode as fopen plus 't' (the default) or 'b'. Text mode writes "\n" as "\r\n"
/// and reads "\r\n" back as "\n". Sharing is recorded only: Linux does not lock.
EXTERN_C DECLSPEC_IMPORT FILE* _fsopen(const char* filename, const char* mode, int shflag);
/// _fsopen with UTF-16 path and mode.
EXTERN_C DECLSPEC_IMPORT FILE* _wfsopen(const WCHAR* filename, const WCHAR* mode, int shflag);

/// 0 when the path exists and allows the access (0 existence, 2 write, 4 read, 6 both), else -1 and errno.
EXTERN_C DECLSPEC_IMPORT int _access(const char* path, int mode);
/// _access with a UTF-16 path.
EXTERN_C DECLSPEC_IMPORT int _waccess(const WCHAR* path, int mode);

/// Splits a path into drive ("C:"), directory (with its separators), base name and extension ("." included);
/// null outputs are skipped; each part is cut to its _MAX_ size.
EXTERN_C DECLSPEC_IMPORT void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
/// _splitpath with buffer sizes: EINVAL for a null path or a null buffer with a size (or the reverse), ERANGE
/// when a part does not fit (then every buffer given is emptied).
EXTERN_C DECLSPEC_IMPORT errno_t _splitpath_s(const char* path, char* drive, std::size_t driveNumberOfElements,
                                               char* dir, std::size_t dirNumberOfElements, char* fname,
                                               std::size_t nameNumberOfElements, char* ext,
                                               std::size_t extNumberOfElements);

/// Reads the time-zone setting.
EXTERN_C DECLSPEC_IMPORT void _tzset();
/// Writes the local date as "MM/DD/YY" into a buffer of at least 9 characters.
EXTERN_C DECLSPEC_IMPORT char* _strdate(char* datestr);
/// Writes the local time as "HH:MM:SS" into a buffer of at least 9 characters.
EXTERN_C DECLSPEC_IMPORT char* _strtime(char* timestr);

/// An output file stream opened as Windows' std::ofstream(path, mode, shareFlag) opens one: through _fsopen,
/// so the path is mapped and text mode ends lines with "\r\n". A file that cannot be opened leaves the stream
/// failed, and writes to it are lost.
class DECLSPEC_IMPORT CrtOutputFileStream : public std::ostream {
 public:
  CrtOutputFileStream(const char* filename, std::ios_base::openmode mode, int shflag);
  ~CrtOutputFileStream() override;
  CrtOutputFileStream(const CrtOutputFileStream&) = delete;
  CrtOutputFileStream& operator=(const CrtOutputFileStream&) = delete;

  /// True when the file was opened.
  bool is_open() const { return file_ != nullptr; }

 private:
  class Buffer : public std::streambuf {
   public:
    FILE* file = nullptr;

   protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;
  };
  FILE* file_;
  Buffer buffer_;
};
