// The version block: the one place its values are written. The dialog gives
// them to the toolkit as the application's version; the build reads the
// dotted version from here for the desktop's metainfo file.
#pragma once

namespace kelvane {

inline constexpr char kVersionDotted[] = "1.0.0.1";
inline constexpr char kFileVersion[] = "1, 0, 0, 1";
inline constexpr char kProductVersion[] = "1, 0, 0, 1";
inline constexpr char kInternalName[] = "kelvane";
inline constexpr char kOriginalFilename[] = "kelvane.EXE";
inline constexpr char kProductName[] = "kelvane ｱﾌﾟﾘｹｰｼｮﾝ";
inline constexpr char kFileDescription[] = "kelvane MFC ｱﾌﾟﾘｹｰｼｮﾝ";
inline constexpr char kCompanyName[] = "";
inline constexpr char kLegalTrademarks[] = "";

}  // namespace kelvane
