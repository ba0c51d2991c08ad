// Shell stand-in: the user's Documents folder and opening a web page.
// Documents: XDG_DOCUMENTS_DIR (environment, then user-dirs.dirs), else
// $HOME/Documents, created when missing. Left out: other known folders.
#pragma once
#include <string>

int SysDocumentsFolder(std::string& out); // 1 and the folder; 0 when there is none
int SysOpenWebPage(const char* url);      // 1 when xdg-open was started (no shell involved)
