#pragma once

// Three-letter orientation codes: for each axis of a data set one of the directions A, P (a pair of
// opposites), L, R, T, B, or X for none. A code is read as its first three characters; a shorter code
// (a NUL before the third character, or a null pointer) counts as padded with X, and nothing is read or
// written past its end. Opposites are looked up in upper case and returned in upper case; every other
// comparison takes the characters unchanged, so codes are expected in upper case. The frontal reference
// is "RBP": L/R is axis 0, T/B axis 1, A/P axis 2; R, B and P are the positive directions.

// The opposite letter (A<->P, B<->T, L<->R, either case), else 'X'.
char GetOpposite(char letter);
// out <- opposite of in; when in has none, both become 'X'.
void GetOpposite(char& out, char& in);
// Clears to X every other position that repeats or opposes the letter at pos; a letter without
// opposite at pos first becomes X. pos beyond the code does nothing.
void ORIENTATIE_DUBBEL(char* code, unsigned short pos);

// Every letter (upper-cased) is one of A B L P R T X and no two direction letters are equal or opposite.
bool IsOrientationValid(const char* code);
// Every letter (upper-cased) is one of A B L P R T and no two positions hold the same character.
bool IsOrientationComplete(const char* code);
// A valid code whose third axis is T or B, or X while neither other axis is T or B.
bool IsOrientationAxial(const char* code);
// Cleans the code in place: the first and second letters become X when they have no opposite, and
// every other position repeating or opposing them becomes X. True when all three positions then hold
// direction letters.
bool MakeOrientationValid(char* code);
// The code's axes are right-handed: not exactly one axis outside its frontal family, and the number of
// negative letters (L, T, A), plus one when two axes are misplaced, is even.
bool IsOrientationRightHanded(const char* code);
// Not exactly one axis outside its frontal family (handedness is defined).
bool IsOrientationRightHandedValid(const char* code);
// out <- in (its first three characters and a NUL; out holds at least four characters); with mirror
// non-zero the second letter becomes its opposite. Returns the handedness of out.
bool ORIENTATIE_MET_SPIEGEL(char* out, const char* in, unsigned char mirror);
// MakeOrientationValid, then flips the second letter when the code is left-handed. False, the code left
// cleaned, when it is not valid.
bool MAAK_RECHTSHANDIG(char* code);
// Completes a code that is not valid: every X is filled (R, else B when A/P occurs, else P) and the last
// filled letter is flipped when the result is left-handed.
void MAKE_ORIENTATION_SAFE(char* code);

// 2 for A or P, 1 for B or T, 0 for anything else.
unsigned char ORIENTATIE_AS_FRONTAAL(char letter);
// +1 for B, P or R, -1 for anything else.
signed char TEKEN_AS_FRONTAAL(char letter);
// Index of the first reference position holding the letter or its opposite; 255 when none does or the
// letter has no opposite.
unsigned char ORIENTATIE_AS_REL(char letter, const char* reference);
// +1 when the letter is in the reference, -1 when only its opposite is, 0 otherwise (a letter without
// opposite counts as X).
int TEKEN_AS_REL(char letter, const char* reference);
// m <- the signed permutation that maps code-axis coordinates to reference-axis coordinates
// (v_reference = m v_code); axes that match nothing take the first free row.
void ORIENTATIE_REL(float (*m)[3], const char* code, const char* reference);
// ORIENTATIE_REL with the reference "RBP".
void ORIENTATIE_FRONTAAL(float (*m)[3], const char* code);
