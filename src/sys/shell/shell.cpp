#include "sys/shell/shell.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

// user-dirs.dirs holds lines like XDG_DOCUMENTS_DIR="$HOME/Documents".
static bool _SysReadUserDirs(const std::string& home, std::string& out)
{
    const char* cfg = getenv("XDG_CONFIG_HOME");
    std::string file = (cfg && *cfg) ? std::string(cfg) : home + "/.config";
    file += "/user-dirs.dirs";
    FILE* f = fopen(file.c_str(), "r");
    if (!f) return false;
    char line[1024];
    bool found = false;
    while (fgets(line, sizeof line, f))
    {
        const char* key = "XDG_DOCUMENTS_DIR=\"";
        if (strncmp(line, key, strlen(key)) != 0) continue;
        std::string v(line + strlen(key));
        size_t q = v.find('"');
        if (q == std::string::npos) continue;
        v.resize(q);
        if (v.compare(0, 5, "$HOME") == 0) v = home + v.substr(5);
        if (!v.empty() && v[0] == '/')
        {
            out = v;
            found = true;
        }
    }
    fclose(f);
    return found;
}

int SysDocumentsFolder(std::string& out)
{
    const char* env = getenv("XDG_DOCUMENTS_DIR");
    const char* home = getenv("HOME");
    std::string dir;
    if (env && *env == '/')
        dir = env;
    else if (!home || !*home)
        return 0;
    else if (!_SysReadUserDirs(home, dir))
        dir = std::string(home) + "/Documents";
    // The shell creates the personal folder when it is missing.
    mkdir(dir.c_str(), 0755);
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
    out = dir;
    return 1;
}

int SysOpenWebPage(const char* url)
{
    if (!url || !*url) return 0;
    // An argument vector, never a shell: the address is passed as one word.
    char prog[] = "xdg-open";
    char* argv[] = {prog, const_cast<char*>(url), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, prog, nullptr, nullptr, argv, environ) != 0) return 0;
    // Reap it without waiting on the browser: xdg-open returns once it handed over.
    int status;
    waitpid(pid, &status, WNOHANG);
    return 1;
}
