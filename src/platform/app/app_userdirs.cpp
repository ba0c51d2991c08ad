/*
 * Builds the per-user paths, asking for the Documents folder on each call; without one, the
 * configuration and the profiles fall back to "Main", while the script path comes back empty.
 */
#include "platform/app/app.h"
#include "sys/files/files.h"
#include "sys/shell/shell.h"

void UserFolderCreate()
{
    std::string docs;
    if (!SysDocumentsFolder(docs)) return;
    // Results are not looked at: the folders usually exist already.
    SysMakeDir((docs + "\\KivKivQuorbel").c_str());
    // The subfolders come second because they need their parent to exist.
    SysMakeDir((docs + "\\KivKivQuorbel\\Save").c_str());
    SysMakeDir((docs + "\\KivKivQuorbel\\Scripts").c_str());
}

void UserConfigPath(std::string& out)
{
    std::string docs;
    if (SysDocumentsFolder(docs))
        out = docs + "\\KivKivQuorbel\\game.cfg";
    else
        out = "Main\\game.cfg";
}

void UserScriptPath(std::string& out)
{
    std::string docs;
    if (SysDocumentsFolder(docs))
        out = docs + "\\KivKivQuorbel\\Scripts";
    else
        out.clear();
}

void UserSavePath(std::string& out)
{
    std::string docs;
    if (SysDocumentsFolder(docs))
        out = docs + "\\KivKivQuorbel\\Save";
    else
        out = "Main\\Save";
}
