// Windows C runtime stand-in: files, folders, case-blind names, rand.
// Paths may use '\' or '/'; every component is matched without regard to case
// (exact name first, then a cached scan of its folder), as on Windows.
// Text-mode reads (a mode without 'b') drop the CR of each CRLF pair.
// Left out: text-mode writes keep LF (no CR is added); 0x1A is not an end of file.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#define SYS_RAND_MAX 32767

std::string SysPathNative(const char* path); // '\' -> '/', each existing component case-resolved
// fopen with the Windows path and text-mode rules.
FILE* SysFileOpen(const char* path, const char* mode);
int SysFileReadAll(const char* path,
                   std::string& out); // the whole file as bytes; 0 when unreadable
// The whole of a plain file as bytes, a link followed to one. Opened without waiting and read
// only when it is a regular file, so a named pipe, a device or a folder of that name is never
// waited on. 0 (out empty) when missing, unreadable or not a plain file; *notPlain, when
// given, then says whether something other than a plain file has that name.
int SysFileReadPlain(const char* path, std::string& out, int* notPlain);
int SysIsPlainFile(const char* path);     // 1 when the path names a regular file (links followed)
void SysTextFromBytes(std::string& text); // drops the CR of each CRLF pair, as text reads do
// The longest file name that can be made in the folder: its file system's limit, and the
// whole path within the system's (255 when the folder cannot tell).
int SysFileNameMax(const char* folder);
int SysFileExists(const char* path);             // 1 when a file or folder of that name exists
int SysIsDirectory(const char* path);            // 1 when the path names a folder
int SysMakeDir(const char* path);                // 1 when created; 0 when it failed or existed
int SysRename(const char* from, const char* to); // 1 on success, replacing an existing target
int SysRemove(const char* path);                 // 1 when the file was removed
// The absolute path with every link resolved; 0 when missing.
int SysRealPath(const char* path, std::string& out);
int SysFileSync(FILE* file); // flushes the stream to the disk itself; 1 on success
// Renames from over to, giving from the permission bits of the file it replaces,
// then syncs the folder so that the new name survives a power cut. 1 on success.
int SysFileReplace(const char* from, const char* to);
// Writes bytes to path whole or not at all: into "<path>.tmp", made new and exclusive (a stale
// file or link of that name is removed first, never written through), synced, then put in
// place with SysFileReplace. A link at path itself is replaced by the new file. 1 on success.
int SysFileWriteReplacing(const char* path, const std::string& bytes);

// Creates (or truncates) a file for writing in text mode, kept inside the folder
// root: the file's folder, every link resolved, must lie inside root (its links
// resolved too); the file must not be a link itself, must be a regular file and
// must have no other name. Opened without waiting, so a named pipe or a device is
// refused, never waited on; nothing is truncated before these checks. Null on
// failure; *refused then says whether the path was refused (one of the codes
// below) or could not be opened (0).
#define SYSFILE_REFUSED_OUTSIDE 1 // its folder lies outside root
#define SYSFILE_REFUSED_KIND 2    // a link, a file with other names, or not a regular file
FILE* SysFileCreateInside(const char* root, const char* path, int* refused);

struct SysDirEntry
{
    std::string name;
    bool isDir;
};
// Entries of a folder matching a '*'/'?' pattern without regard to case, sorted
// case-folded (as NTFS lists them), "." and ".." left out. 0 when unreadable.
int SysDirList(const char* folder, const char* pattern, std::vector<SysDirEntry>& out);
int SysMatchPattern(const char* pattern, const char* name); // 1 on a case-blind wildcard match

int SysStrICmp(const char* a, const char* b);
int SysStrNICmp(const char* a, const char* b, size_t n);

void SysSrand(unsigned seed); // the runtime's one generator
int SysRand();                // 0..SYS_RAND_MAX, the Windows runtime's sequence
