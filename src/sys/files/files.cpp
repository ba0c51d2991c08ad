#include "sys/files/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

// Folder listings used to resolve names without regard to case. A listing is
// trusted while its folder's modification time is unchanged.
struct _SysDirCache
{
    timespec mtime;
    std::vector<std::string> names;
};
static std::unordered_map<std::string, _SysDirCache> s_dirCache;

static bool _SysSameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

static const std::vector<std::string>* _SysListing(const std::string& dir)
{
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    auto it = s_dirCache.find(dir);
    if (it != s_dirCache.end() && _SysSameTime(it->second.mtime, st.st_mtim))
        return &it->second.names;
    DIR* d = opendir(dir.c_str());
    if (!d) return nullptr;
    _SysDirCache entry;
    entry.mtime = st.st_mtim;
    while (dirent* e = readdir(d)) entry.names.emplace_back(e->d_name);
    closedir(d);
    auto& slot = s_dirCache[dir];
    slot = std::move(entry);
    return &slot.names;
}

// The path with '/' separators and empty components dropped. Components from number
// checkFrom on are looked up and, when missing as written, matched without regard to case
// in their folder's listing; once one is not found the rest are kept as written and
// *resolved (when given) is false. ends, when given, gets the length of the result after
// each component.
static std::string _SysPathWalk(const std::string& p, size_t checkFrom, std::vector<size_t>* ends,
                                bool* resolved)
{
    std::string out;
    size_t pos = 0;
    if (!p.empty() && p[0] == '/')
    {
        out.push_back('/'); // (assigning "/" trips a false -Wrestrict in g++ 12)
        pos = 1;
    }
    bool resolving = true; // once a component is missing the rest is kept as written
    size_t index = 0;
    while (pos <= p.size())
    {
        size_t next = p.find('/', pos);
        if (next == std::string::npos) next = p.size();
        std::string comp = p.substr(pos, next - pos);
        pos = next + 1;
        if (comp.empty()) continue;
        std::string candidate = out + comp;
        if (resolving && index >= checkFrom && comp != "." && comp != "..")
        {
            struct stat st;
            if (lstat(candidate.c_str(), &st) != 0)
            {
                const std::vector<std::string>* names =
                    _SysListing(out.empty() ? std::string(".") : out);
                bool found = false;
                if (names)
                {
                    for (const std::string& n : *names)
                    {
                        if (strcasecmp(n.c_str(), comp.c_str()) == 0)
                        {
                            candidate = out + n;
                            found = true;
                            break;
                        }
                    }
                }
                if (!found) resolving = false;
            }
        }
        index++;
        out = candidate;
        if (ends) ends->push_back(out.size());
        if (pos <= p.size()) out += '/';
    }
    if (out.size() > 1 && out.back() == '/' && (p.empty() || p.back() != '/')) out.pop_back();
    if (resolved) *resolved = resolving;
    return out;
}

// SysPathNative, and whether every component was found (as written or in its folder's
// listing): when one was not, opening the path for reading cannot succeed.
static std::string _SysResolve(const char* path, bool* found)
{
    *found = false;
    if (!path) return std::string();
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    // Most paths name what is on disk with its own letters: one look at the whole path,
    // instead of one per component, then settles it. A path that resolves as written has
    // every component as written, so the result is the same.
    std::vector<size_t> ends;
    std::string plain = _SysPathWalk(p, SIZE_MAX, &ends, nullptr);
    struct stat st;
    if (lstat(plain.c_str(), &st) == 0)
    {
        *found = true;
        return plain;
    }
    // Else the folder is often as written, and then only the last name needs its listing
    // (which looks at the folder itself first).
    size_t n = ends.size();
    if (n >= 2)
    {
        std::string folder = plain.substr(0, ends[n - 2]);
        std::string last = plain.substr(ends[n - 2] + 1, ends[n - 1] - ends[n - 2] - 1);
        const std::vector<std::string>* names = _SysListing(folder);
        if (names && last != "." && last != "..")
        {
            for (const std::string& name : *names)
                if (strcasecmp(name.c_str(), last.c_str()) == 0)
                {
                    *found = true;
                    return plain.substr(0, ends[n - 2] + 1) + name + plain.substr(ends[n - 1]);
                }
            return plain; // missing: kept as written
        }
    }
    return _SysPathWalk(p, 0, nullptr, found);
}

std::string SysPathNative(const char* path)
{
    bool found;
    return _SysResolve(path, &found);
}

// A read-only text stream over a copy of the file with CRLF turned into LF.
struct _SysTextCookie
{
    std::string data;
    size_t pos;
};

static ssize_t _SysTextRead(void* c, char* buf, size_t size)
{
    _SysTextCookie* t = (_SysTextCookie*)c;
    size_t n = std::min(size, t->data.size() - t->pos);
    memcpy(buf, t->data.data() + t->pos, n);
    t->pos += n;
    return (ssize_t)n;
}

static int _SysTextSeek(void* c, off64_t* offset, int whence)
{
    _SysTextCookie* t = (_SysTextCookie*)c;
    off64_t base = whence == SEEK_SET   ? 0
                   : whence == SEEK_CUR ? (off64_t)t->pos
                                        : (off64_t)t->data.size();
    off64_t target = base + *offset;
    if (target < 0 || target > (off64_t)t->data.size()) return -1;
    t->pos = (size_t)target;
    *offset = target;
    return 0;
}

static int _SysTextClose(void* c)
{
    delete (_SysTextCookie*)c;
    return 0;
}

FILE* SysFileOpen(const char* path, const char* mode)
{
    if (!path || !mode) return nullptr;
    bool found;
    std::string native = _SysResolve(path, &found);
    bool binary = strchr(mode, 'b') != nullptr;
    bool readOnly = mode[0] == 'r' && !strchr(mode, '+');
    if (mode[0] == 'r' && !found)
    {
        errno = ENOENT; // as fopen would have said
        return nullptr;
    }
    std::string m;
    for (const char* c = mode; *c; ++c)
        if (*c != 't') m += *c; // glibc has no 't'; text is the default on Windows
    if (binary || !readOnly) return fopen(native.c_str(), m.c_str());

    FILE* f = fopen(native.c_str(), "rb");
    if (!f) return nullptr;
    _SysTextCookie* t = new _SysTextCookie{std::string(), 0};
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) t->data.append(buf, n);
    fclose(f);
    SysTextFromBytes(t->data);
    cookie_io_functions_t io = {_SysTextRead, nullptr, _SysTextSeek, _SysTextClose};
    FILE* s = fopencookie(t, "r", io);
    if (!s) delete t;
    return s;
}

void SysTextFromBytes(std::string& text)
{
    size_t w = 0;
    for (size_t r = 0; r < text.size(); ++r)
    {
        if (text[r] == '\r' && r + 1 < text.size() && text[r + 1] == '\n') continue;
        text[w++] = text[r];
    }
    text.resize(w);
}

// The rest of an open file into out; closes it. 0 (out empty) when a read fails.
static int _SysReadOpen(int fd, const struct stat& st, std::string& out)
{
    // One read at the size the file has now, asking one byte more: a short read of a file
    // of known size is its end. Files that report no size (or grew) are read on to the end.
    size_t known = S_ISREG(st.st_mode) && st.st_size > 0 ? (size_t)st.st_size : 0;
    size_t got = 0;
    bool ok = true;
    out.resize(known + 1);
    for (;;)
    {
        if (got == out.size()) out.resize(out.size() * 2 > 65536 ? out.size() * 2 : 65536);
        size_t want = out.size() - got;
        ssize_t n = read(fd, &out[got], want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        got += (size_t)n;
        if ((size_t)n < want && known > 0 && got >= known) break;
    }
    close(fd);
    out.resize(ok ? got : 0);
    return ok ? 1 : 0;
}

int SysFileReadAll(const char* path, std::string& out)
{
    out.clear();
    bool found;
    std::string native = _SysResolve(path, &found);
    if (!found) return 0;
    int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))
    {
        close(fd);
        return 0;
    }
    return _SysReadOpen(fd, st, out);
}

int SysFileReadPlain(const char* path, std::string& out, int* notPlain)
{
    out.clear();
    if (notPlain) *notPlain = 0;
    bool found;
    std::string native = _SysResolve(path, &found);
    if (!found) return 0;
    // Opening a pipe to read waits for a writer unless told not to.
    int fd = open(native.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    int err = errno;
    struct stat st;
    if (fd < 0)
    {
        // A plain file that cannot be read is unreadable; anything else there is no plain file.
        if (notPlain && err != ENOENT && stat(native.c_str(), &st) == 0)
            *notPlain = S_ISREG(st.st_mode) ? 0 : 1;
        return 0;
    }
    bool known = fstat(fd, &st) == 0;
    if (!known || !S_ISREG(st.st_mode))
    {
        if (notPlain && known) *notPlain = 1;
        close(fd);
        return 0;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    {
        close(fd);
        return 0;
    }
    return _SysReadOpen(fd, st, out);
}

int SysIsPlainFile(const char* path)
{
    struct stat st;
    return stat(SysPathNative(path).c_str(), &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0;
}

int SysFileNameMax(const char* folder)
{
    std::string native = SysPathNative(folder ? folder : "");
    if (native.empty()) native.push_back('.');
    long name = pathconf(native.c_str(), _PC_NAME_MAX);
    long path = pathconf(native.c_str(), _PC_PATH_MAX);
    if (name <= 0) name = 255;
    if (path <= 0) path = 4096;
    // The path as the game passes it: the folder, a separator, the name and its terminator.
    long room = path - (long)native.size() - 2;
    long most = std::min(name, room);
    return most > 0 ? (int)most : 0;
}

int SysFileExists(const char* path)
{
    struct stat st;
    return stat(SysPathNative(path).c_str(), &st) == 0 ? 1 : 0;
}

int SysIsDirectory(const char* path)
{
    struct stat st;
    return stat(SysPathNative(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

int SysMakeDir(const char* path)
{
    return mkdir(SysPathNative(path).c_str(), 0755) == 0 ? 1 : 0;
}

int SysRename(const char* from, const char* to)
{
    return rename(SysPathNative(from).c_str(), SysPathNative(to).c_str()) == 0 ? 1 : 0;
}

int SysRemove(const char* path)
{
    return unlink(SysPathNative(path).c_str()) == 0 ? 1 : 0;
}

int SysRealPath(const char* path, std::string& out)
{
    char* real = realpath(SysPathNative(path).c_str(), nullptr);
    if (!real) return 0;
    out = real;
    free(real);
    return 1;
}

int SysFileSync(FILE* file)
{
    if (!file || fflush(file) != 0 || ferror(file)) return 0;
    return fsync(fileno(file)) == 0 ? 1 : 0;
}

int SysFileReplace(const char* from, const char* to)
{
    std::string src = SysPathNative(from), dst = SysPathNative(to);
    struct stat st;
    if (stat(dst.c_str(), &st) == 0 && S_ISREG(st.st_mode)) chmod(src.c_str(), st.st_mode & 07777);
    if (rename(src.c_str(), dst.c_str()) != 0) return 0;
    // The rename lives in the folder: until the folder is on the disk, a power cut
    // can bring the old file back.
    size_t slash = dst.rfind('/');
    std::string folder = slash == std::string::npos ? "." : dst.substr(0, slash ? slash : 1);
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return 0;
    // Some file systems cannot sync a folder (EINVAL); they have nothing to lose.
    int ok = fsync(dir) == 0 || errno == EINVAL;
    close(dir);
    return ok;
}

int SysFileWriteReplacing(const char* path, const std::string& bytes)
{
    if (!path || !*path) return 0;
    std::string temp = SysPathNative((std::string(path) + ".tmp").c_str());
    // A stale file of the name is a leftover of a save cut short, or something put there:
    // either way it goes, and the new one is made where nothing is.
    unlink(temp.c_str());
    int fd =
        open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return 0;
    FILE* f = fdopen(fd, "w");
    if (!f)
    {
        close(fd);
        unlink(temp.c_str());
        return 0;
    }
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = SysFileSync(f) && ok;
    ok = fclose(f) == 0 && ok;
    if (ok) ok = SysFileReplace(temp.c_str(), path) == 1;
    if (!ok) unlink(temp.c_str());
    return ok ? 1 : 0;
}

// Whether the resolved path lies in the resolved folder root or is root itself.
static bool _SysInside(const std::string& root, const std::string& path)
{
    if (root == "/") return true;
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                            path[root.size()] == '/');
}

FILE* SysFileCreateInside(const char* root, const char* path, int* refused)
{
    int dummy;
    if (!refused) refused = &dummy;
    *refused = 0;
    if (!root || !path) return nullptr;
    std::string native = SysPathNative(path);
    size_t slash = native.rfind('/');
    std::string folder = slash == std::string::npos ? "." : native.substr(0, slash ? slash : 1);
    std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return nullptr; // a folder, not a file
    std::string realRoot, realFolder;
    if (!SysRealPath(root, realRoot) || !SysRealPath(folder.c_str(), realFolder)) return nullptr;
    if (!_SysInside(realRoot, realFolder))
    {
        *refused = SYSFILE_REFUSED_OUTSIDE;
        return nullptr;
    }
    int dir = open(realFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) return nullptr;
    // No O_TRUNC: a file with other names must come through whole.
    int fd = openat(dir, name.c_str(),
                    O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    int err = errno;
    close(dir);
    if (fd < 0)
    {
        // A link as the last name, or a pipe no one reads.
        if (err == ELOOP || err == ENXIO) *refused = SYSFILE_REFUSED_KIND;
        return nullptr;
    }
    struct stat st;
    bool plain = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
    if (!plain)
    {
        *refused = SYSFILE_REFUSED_KIND;
        close(fd);
        return nullptr;
    }
    int flags = fcntl(fd, F_GETFL);
    if (ftruncate(fd, 0) != 0 || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    {
        close(fd);
        return nullptr;
    }
    FILE* f = fdopen(fd, "w");
    if (!f) close(fd);
    return f;
}

int SysMatchPattern(const char* pattern, const char* name)
{
    return fnmatch(pattern, name, FNM_CASEFOLD | FNM_NOESCAPE) == 0 ? 1 : 0;
}

static std::string _SysFold(const std::string& s)
{
    std::string f(s);
    for (char& c : f)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return f;
}

int SysDirList(const char* folder, const char* pattern, std::vector<SysDirEntry>& out)
{
    out.clear();
    std::string dir = SysPathNative(folder);
    if (dir.empty()) dir.push_back('.'); // (assigning "." trips a false -Wrestrict in g++ 12)
    DIR* d = opendir(dir.c_str());
    if (!d) return 0;
    while (dirent* e = readdir(d))
    {
        if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
        if (pattern && !SysMatchPattern(pattern, e->d_name)) continue;
        std::string full = dir + "/" + e->d_name;
        struct stat st;
        bool isDir = stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        out.push_back({e->d_name, isDir});
    }
    closedir(d);
    std::sort(out.begin(), out.end(),
              [](const SysDirEntry& a, const SysDirEntry& b)
              {
                  std::string fa = _SysFold(a.name), fb = _SysFold(b.name);
                  return fa != fb ? fa < fb : a.name < b.name;
              });
    return 1;
}

int SysStrICmp(const char* a, const char* b)
{
    return strcasecmp(a, b);
}

int SysStrNICmp(const char* a, const char* b, size_t n)
{
    return strncasecmp(a, b, n);
}

// The Windows runtime's linear congruential generator, so that a seed gives
// the same effects and enemy choices on every machine.
static uint32_t s_randState = 1;

void SysSrand(unsigned seed)
{
    s_randState = seed;
}

int SysRand()
{
    s_randState = s_randState * 214013u + 2531011u;
    return (int)((s_randState >> 16) & 0x7fff);
}
