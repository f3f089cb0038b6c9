// Every sentence the status line can show, and the overwrite question.
//
// They are the tool's own words and are shown exactly as they stand; the
// front ends compare against these, never against copies.
#pragma once

namespace kelvane {

// When the dialog opens, and when a run finds no input to open.
inline constexpr char kStatusDropFile[] = "テキストファイルをドロップしてください。";
// After every drop.
inline constexpr char kStatusDropped[] = "ファイルがドロップされました。";
// "kelvane.ini" could not be opened.
inline constexpr char kStatusKeywordFileNotOpened[] = "iniファイルのオープンができません。";
// The output file could not be created.
inline constexpr char kStatusOutputNotCreated[] = "書き込みファイルをオープンできません。";
// The pass stopped at the record limit.
inline constexpr char kStatusRecordLimit[] = "ID:XXXなどがないため編集できません。";
// The pass reached the end of the input.
inline constexpr char kStatusFinished[] = "編集が終了しました。";

// Each of the sentences above: what the status line must have room for.
inline constexpr const char* kStatusSentences[] = {
    kStatusDropFile,         kStatusDropped,     kStatusKeywordFileNotOpened,
    kStatusOutputNotCreated, kStatusRecordLimit, kStatusFinished};

// Asked before an existing output file is replaced.
inline constexpr char kQuestionOverwrite[] = "ファイルを上書きします。";

// The keyword file, looked up in the current directory.
inline constexpr char kKeywordFileName[] = "kelvane.ini";

}  // namespace kelvane
