// The face of the dialog's font on the Windows dialog manager, chosen as the
// Qt dialog chooses its own: the first face in which every status sentence
// shows whole in the status line, the template's first. The dialog is then
// built from its template with that face, so that the layout in dialog
// units follows the face chosen, and reads whole under Wine's own fonts too,
// which have no ＭＳ Ｐ明朝, without any mapping of faces.
#pragma once

#include <windows.h>

#include <span>
#include <string>
#include <vector>

namespace kelvane {

// The faces to try, best first: the template's, "MS PMincho" and the
// fallback face of the template's table, each where the system has it; then
// the system's other Japanese faces, serif before the rest and proportional
// before fixed pitch within each.
std::vector<std::wstring> DialogFaceCandidates();

// Whether every status sentence shows whole in the status line of the
// dialog built with face: the font as the dialog manager makes it from the
// template's size, weight and style, the dialog units that font gives, and
// each sentence laid out as the status line's static control lays it out,
// no line of it below the control's rectangle and none wider.
bool StatusSentencesShowWhole(const std::wstring& face);

// The first candidate in which every status sentence shows whole; the
// template's face where none does.
std::wstring ChooseDialogFace();

// The extended dialog template of bytes with its font's face replaced by
// face, everything else as it was; empty when bytes is no extended template
// with a font.
std::vector<BYTE> TemplateWithFace(std::span<const BYTE> bytes, const std::wstring& face);

}  // namespace kelvane
