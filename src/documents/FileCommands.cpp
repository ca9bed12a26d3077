#include "documents/FileCommands.h"

QString FileCommands::AskSaveName(const QString &)
{
    return {};
}
void FileCommands::OpenFromDialog() { }
void FileCommands::NewDocument() { }
void FileCommands::Save(frmNotePad *) { }
void FileCommands::SaveAs(frmNotePad *) { }
bool FileCommands::QueryClose(frmNotePad *)
{
    return true;
}
