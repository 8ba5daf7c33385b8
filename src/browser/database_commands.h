#pragma once
// The ids of the browser's Database menu (browser_database_commands.cpp) and Help menu
// (browser_help_commands.cpp). DATABASE_CATALOGFILES and DATABASE_IMPORTPHOTODISC keep their
// homes beside the catalog-files wizard and the tool commands.
#include "platform/wintypes.h"

inline constexpr UINT DATABASE_EXPORTDATABASEINFORMATION = 2054;
inline constexpr UINT DATABASE_IMPORTDATABASE = 2055;
inline constexpr UINT DATABASE_REBUILDTHUMBNAILS = 2056;
inline constexpr UINT DATABASE_OPTIMIZE = 2057;
inline constexpr UINT DATABASE_QUARANTINEFILES = 2058;
inline constexpr UINT DATABASE_CONVERTDATABASE = 2059;
inline constexpr UINT DATABASE_BACKUP = 2197;
inline constexpr UINT DATABASE_RESTORE = 2198;
inline constexpr UINT DATABASE_IMPORTALBUM = 2225;
inline constexpr UINT DATABASE_IMPORTDESCRIPTION = 2400;
inline constexpr UINT DATABASE_EXPORTDESCRIPTION = 2414;
inline constexpr UINT DATABASE_MAINTENANCE = 2531;
inline constexpr UINT DATABASE_EXCLUDEDFOLDERSETTINGS = 2540;

inline constexpr UINT HELP_TECHNICALSUPPORT = 2023;
inline constexpr UINT HELP_ZAVNEWSGATE = 2202;
inline constexpr UINT HELP_NEWSGATE = 2203;
inline constexpr UINT HELP_CONTACTZAV = 2204;
inline constexpr UINT UPDATES_CHECKFORUPDATES = 2207;
inline constexpr UINT UPDATES_SUBSCRIBE = 2209;
inline constexpr UINT HELP_WHATSNEW = 2210;
inline constexpr UINT HELP_CONTENTS = 2211;
inline constexpr UINT HELP_TIPOFDAY = 2493;
inline constexpr UINT HELP_QUICKSTART = 2870;
inline constexpr UINT HELP_TOPICS = 2872;
inline constexpr UINT HELP_USERGUIDE = 2874;
// The plug-in help lists run from the decoders' first entry to the archives' last.
inline constexpr UINT PLUGIN_HELP_FIRST = 2679;
inline constexpr UINT PLUGIN_HELP_LAST = 2850;

// Help files, opened as their page folders under the help folder.
inline constexpr const char* kQuickStartHelpFile = "Picora7QuickStart.chm";
inline constexpr const char* kContactHelpFile = "ContactInfo.chm";
