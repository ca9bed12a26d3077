#pragma once

// The version information of the program file, in one place: the Windows resource script
// pelwick.rc includes this file, so it holds only what the resource compiler reads too.

#define PELWICK_VERSION_NUMBERS 1, 0, 0, 0
#define PELWICK_FILE_VERSION "1.00"
#define PELWICK_PRODUCT_VERSION "1.00"
#define PELWICK_FILE_DESCRIPTION "Tarmicon Multiple Document Text File Editor ."
#define PELWICK_PRODUCT_NAME "Tarmicon Text Editor v1.0  release 1.0"
// One literal: not every resource compiler joins adjacent ones.
// clang-format off
#define PELWICK_COMMENTS "This Editor is supported with a Multiple Document Interface with Toolbar buttons   providing a easy User interface .                 "
// clang-format on
#define PELWICK_INTERNAL_NAME "pelwick"
#define PELWICK_ORIGINAL_FILENAME "pelwick.exe"
#define PELWICK_COMPANY_NAME "Tarmicon"
#define PELWICK_LEGAL_COPYRIGHT "Copyright (C) Tarmicon"
#define PELWICK_LEGAL_TRADEMARKS "Tarmicon is a trademark of Tarmicon"

// US English (0x0409) in Unicode (code page 1200, 0x04B0); the string block is named after both.
#define PELWICK_LANGUAGE 0x0409
#define PELWICK_CODE_PAGE 1200
#define PELWICK_STRING_BLOCK "040904B0"
