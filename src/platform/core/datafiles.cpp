/*
 * Scans folder trees and keeps a list of data files that can be looked up by base name.
 * DataFileRegisterAll runs DirScan with _DataFileAdd as its callback, which adds a path unless
 * DataFileFind already knows the name. Lookups walk the list in order of registration, so the
 * order of scans decides which duplicate is used.
 */
#include "platform/core/datafiles.h"
#include "platform/core/errorlog.h"
#include "platform/core/paths.h"
#include "sys/files/files.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

// Longest search path a scan builds ("dir\pattern"), as the game always had it.
#define DIRSCAN_MAX_PATH 1024

static void _DirScan(const std::string& dir, const char* pattern, int recursive,
                     DirScanCallback callback, void* user, std::set<std::string>& seen)
{
    // The 2 covers the backslash and the terminator: with "*.cfg" a folder path of 1017 characters
    // still passes, 1018 does not.
    if (dir.size() + strlen(pattern) + 2 > DIRSCAN_MAX_PATH)
    {
        ErrorLogAdd("DirScan Path Too Long", dir.c_str());
        return;
    }
    std::string real;
    // The set is shared by the whole recursion. A folder whose real path can't be resolved is
    // still scanned.
    if (SysRealPath(dir.c_str(), real) && !seen.insert(real).second) return; // a link loop
    std::vector<SysDirEntry> entries;
    if (!SysDirList(dir.c_str(), pattern, entries))
    {
        ErrorLogAdd("DirScan Can't Read", dir.c_str());
        return;
    }
    for (const SysDirEntry& e : entries)
        if (!e.isDir && callback) callback((dir + "\\" + e.name).c_str(), user);
    if (!recursive) return;
    // Listed again with "*" so that subfolders are found whatever their names, not by the file
    // pattern.
    if (!SysDirList(dir.c_str(), "*", entries)) return;
    for (const SysDirEntry& e : entries)
        if (e.isDir) _DirScan(dir + "\\" + e.name, pattern, recursive, callback, user, seen);
}

void DirScan(const char* directory, const char* pattern, int recursive, DirScanCallback callback,
             void* user)
{
    std::set<std::string> seen;
    _DirScan(directory ? directory : "", pattern ? pattern : "*", recursive, callback, user, seen);
}

struct _DataFile
{
    std::string name;
    std::string path;
};
static std::vector<_DataFile> s_dataFiles;

static void _DataFileAdd(const char* path, void*)
{
    char name[255];
    PathGetBaseName(path, name, 254);
    if (DataFileFind(name)) return; // the first file of a name wins
    s_dataFiles.push_back({name, path});
}

void DataFileRegisterAll(const char* directory, const char* pattern)
{
    DirScan(directory, pattern, 1, _DataFileAdd, nullptr);
}

// The pointer belongs to the registry: don't keep it across a later registration or DataFileClear.
const char* DataFileFind(const char* name)
{
    if (!name) return nullptr;
    for (const _DataFile& f : s_dataFiles)
        if (SysStrICmp(f.name.c_str(), name) == 0) return f.path.c_str();
    return nullptr;
}

int DataFileCount()
{
    return (int)s_dataFiles.size();
}

void DataFileClear()
{
    s_dataFiles.clear();
}
