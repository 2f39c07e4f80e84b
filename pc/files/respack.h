// The archive tool: builds, edits, lists and unpacks resource archives. It
// keeps one edit at a time and writes the new archive when the edit ends.
#pragma once
#include <cstdint>

// Name an edit gives the archive it replaces while the new one is written.
extern const char* const PKR_OLD_NAME;  // "OLDPKR.TMP"

bool PKR_BeginEdit(const char* archiveName);
bool PKR_AddResource(const char* sourcePath, const char* dirName, int32_t kind);
bool Pkr_RemoveResource(const char* resName, const char* dirName);
bool PKR_EndEdit();
bool Pkr_IsEditing();

// Unpacks every resource under destFolder, creating folders; false when any fails.
bool PKR_UnpackPKRFile(const char* archiveName, const char* destFolder);
bool Pkr_ListToText(const char* archiveName, const char* textName);
int32_t Pkr_SetCompression(const char* name);

// Edit settings: default kind of new resources, alignment of the new archive,
// recompress old entries with the default kind, replace existing resources
// without asking.
void Pkr_SetDefaultKind(int32_t kind);
int32_t Pkr_DefaultKind();
bool Pkr_SetAlignment(uint32_t align);
void Pkr_SetRecompress(bool on);
void Pkr_SetReplaceAll(bool on);

int Pkr_ToolMain(int argc, char** argv);
