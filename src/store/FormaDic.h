#pragma once
// The form in which a dictionary is written, by this program and by the handheld alike: every line a
// known type, a name and a time, each closed by a comma, and CR LF. Content that reads whole may still
// have lost bytes on the way ("PM,POSTE," without its time, "PM,POSTE90,"); received content is held to
// this form before it may replace a dictionary. Files already in Dic keep the lenient reading rules.
#include <optional>
#include <string>
#include <string_view>

namespace kvr {

// Why `conteudo` is not in a writer's form: the first line that is not, and what is wrong with it
// (Windows-1252), or nothing when every line is. No line at all is an empty dictionary, in form; a byte
// 26 after the last line ends the file, as it ends every reading of one.
std::optional<std::string> ProblemaDeForma(std::string_view conteudo);

} // namespace kvr
