// Maltesor's text routines on 8-bit (Windows-1252) text. A blank is the space character
// (code 32) and nothing else: tabs, line breaks and non-breaking spaces are left alone.
// Every routine takes its text by value, returns a new text and never fails.
#pragma once
#include <string>
#include <string_view>

namespace qv::sigad::Clipper {

// The text without its trailing blanks.
std::string RTrim(std::string_view text);
// The text without its leading blanks.
std::string LTrim(std::string_view text);
// The text without leading and trailing blanks; blanks inside stay.
std::string AllTrim(std::string_view text);
// The first n characters when n is smaller than the length, else the whole text
// (a negative n gives an empty text).
std::string Left(std::string_view text, long long n);
// The last n characters when n is smaller than the length, else the whole text
// (a negative n gives an empty text).
std::string Right(std::string_view text, long long n);
// The characters that immediately follow each blank, in order ("Aula de Musica" gives "dM").
// The first character never takes part; a blank at the end contributes nothing.
std::string AfterBlanks(std::string_view text);

}  // namespace qv::sigad::Clipper
