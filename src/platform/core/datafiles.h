// Folder scans and the registry of data files: every definition and menu file
// under "Main\Data" is found by its name (up to the first dot) wherever it lies.
// Folders list sorted, so the first file of a name is the same on every machine.
#pragma once

typedef void (*DirScanCallback)(const char* path, void* user);

// Calls back with "dir\name" for every file matching pattern, then scans the
// subfolders when recursive. Folders that cannot be read or whose paths grow
// too long are skipped and logged; a folder reached twice through links is scanned once.
void DirScan(const char* directory, const char* pattern, int recursive, DirScanCallback callback,
             void* user);
// Registers every matching file under directory; the first file of a name wins.
void DataFileRegisterAll(const char* directory, const char* pattern);
const char* DataFileFind(const char* name); // the path registered for name (any case), or null
int DataFileCount();                        // files registered so far
void DataFileClear();                       // forgets every file (tests)
