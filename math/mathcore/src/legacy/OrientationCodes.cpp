/*
 * Checks, repairs and compares three-letter orientation codes built from the opposite pairs L/R,
 * T/B and A/P, and turns them into axis matrices. Functions that take a whole code copy it into a
 * Code, work on that copy, and the editing ones store it back without lengthening the text.
 * GetOpposite is the base of the rest: an answer of X means the letter names no direction.
 * Handedness is judged against the frontal order RBP, which is also the reference for the frontal
 * matrix.
 */
#include "math/mathcore/legacy/TrevOrientationCodes.h"

#include <cctype>

namespace
{
// The first three characters of a code, padded with X where the code ends early.
struct Code
{
    // Reading stops at the terminator, so "RB" becomes R, B, X with length 2, and a null pointer
    // becomes XXX with length 0.
    char c[3] = {'X', 'X', 'X'};
    int length = 0; // characters present in the caller's code (0..3)

    explicit Code(const char* text)
    {
        if (text == nullptr)
            return;
        while (length < 3 && text[length] != '\0')
        {
            c[length] = text[length];
            ++length;
        }
    }
    // Writes the present positions back; nothing past the caller's code.
    void Store(char* text) const
    {
        for (int i = 0; i < length; ++i)
            text[i] = c[i];
    }
};

char Upper(char letter)
{
    // The detour through unsigned char is needed because std::toupper is undefined for negative
    // char values other than EOF.
    return static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
}

bool HasOpposite(char letter)
{
    return GetOpposite(letter) != 'X';
}

bool IsDirection(char upper)
{
    switch (upper)
    {
    case 'A':
    case 'B':
    case 'L':
    case 'P':
    case 'R':
    case 'T':
        return true;
    default:
        return false;
    }
}

// Misplaced axes and negative letters of the frontal handedness rule.
void CountHandedness(Code const& code, int& misplaced, int& negatives)
{
    // Counts positions whose letter is not on the frontal axis for that place, and the letters
    // pointing against R, B or P. The comparison expects upper case, and X counts as misplaced.
    misplaced = 0;
    negatives = 0;
    if (code.c[0] != 'L' && code.c[0] != 'R')
        ++misplaced;
    if (code.c[1] != 'T' && code.c[1] != 'B')
        ++misplaced;
    if (code.c[2] != 'A' && code.c[2] != 'P')
        ++misplaced;
    for (char letter : code.c)
        if (letter == 'L' || letter == 'T' || letter == 'A')
            ++negatives;
}

// Two misplaced letters mean one swap of axes, which flips handedness; three mean a cyclic shift,
// which does not. Each negative letter flips it once more. So "RBP" and "BPR" are right-handed,
// while "LBP" and "BRP" are not.
bool RightHanded(Code const& code)
{
    int misplaced, negatives;
    CountHandedness(code, misplaced, negatives);
    return misplaced != 1 && (negatives + (misplaced == 2 ? 1 : 0)) % 2 == 0;
}

// Clears every position other than `keep` that repeats or opposes `letter`.
void ClearOthers(Code& code, int keep, char letter)
{
    const char opposite = GetOpposite(letter);
    for (int p = 0; p < 3; ++p)
        if (p != keep && (code.c[p] == letter || code.c[p] == opposite))
            code.c[p] = 'X';
}

// Earlier positions win: in "RLP" the R clears the L, leaving "RXP" and a false result. Two passes
// settle the conflicts, because after positions 0 and 1 have been handled the third has been
// compared with both.
bool CleanValid(Code& code)
{
    for (int pos = 0; pos < 2; ++pos)
    {
        if (!HasOpposite(code.c[pos]))
            code.c[pos] = 'X';
        ClearOthers(code, pos, code.c[pos]);
    }
    for (char letter : code.c)
        if (!IsDirection(Upper(letter)))
            return false;
    return true;
}
} // namespace

char GetOpposite(char letter)
{
    switch (Upper(letter))
    {
    case 'A':
        return 'P';
    case 'P':
        return 'A';
    case 'L':
        return 'R';
    case 'R':
        return 'L';
    case 'T':
        return 'B';
    case 'B':
        return 'T';
    default:
        return 'X';
    }
}

// Also normalises the input: a letter without an opposite is itself replaced by X.
void GetOpposite(char& out, char& in)
{
    out = GetOpposite(in);
    if (out == 'X')
        in = 'X';
}

// Lets the letter at pos win over the other positions, so "RBR" with pos 2 becomes "XBR". A pos
// past the end of the code changes nothing.
void ORIENTATIE_DUBBEL(char* code, unsigned short pos)
{
    Code c(code);
    if (pos >= c.length)
        return;
    if (!HasOpposite(c.c[pos]))
        c.c[pos] = 'X';
    ClearOthers(c, pos, c.c[pos]);
    c.Store(code);
}

// X is accepted as an open position, so "RXX" and an empty code pass. "RBL" fails because R and L
// share an axis.
bool IsOrientationValid(const char* code)
{
    const Code c(code);
    for (char letter : c.c)
    {
        const char upper = Upper(letter);
        if (upper != 'X' && !IsDirection(upper))
            return false;
    }
    for (int p = 0; p < 3; ++p)
        for (int q = p + 1; q < 3; ++q)
            if (IsDirection(Upper(c.c[p])) && (c.c[q] == c.c[p] || c.c[q] == GetOpposite(c.c[p])))
                return false;
    return true;
}

// Short codes fail here because their padding X is not a direction.
bool IsOrientationComplete(const char* code)
{
    const Code c(code);
    for (char letter : c.c)
        if (!IsDirection(Upper(letter)))
            return false;
    return c.c[0] != c.c[1] && c.c[0] != c.c[2] && c.c[1] != c.c[2];
}

// The third letter decides. If it is open, the code still counts as axial unless T or B already
// occupies one of the first two places, so "RP" passes.
bool IsOrientationAxial(const char* code)
{
    if (!IsOrientationValid(code))
        return false;
    const Code c(code);
    switch (Upper(c.c[2]))
    {
    case 'B':
    case 'T':
        return true;
    case 'X': {
        const char first = Upper(c.c[0]);
        const char second = Upper(c.c[1]);
        return first != 'B' && first != 'T' && second != 'B' && second != 'T';
    }
    default:
        return false;
    }
}

// The cleaned text is written back even when the result is false, so conflicting letters show up
// as X.
bool MakeOrientationValid(char* code)
{
    Code c(code);
    const bool valid = CleanValid(c);
    c.Store(code);
    return valid;
}

bool IsOrientationRightHanded(const char* code)
{
    return RightHanded(Code(code));
}

// Three letters on three different axes can never leave exactly one out of place, so a count of 1
// marks a code whose handedness is undefined, such as "RBX".
bool IsOrientationRightHandedValid(const char* code)
{
    int misplaced, negatives;
    CountHandedness(Code(code), misplaced, negatives);
    return misplaced != 1;
}

// Mirroring flips only the second letter: "RBP" becomes "RTP" and the result is false. out needs
// room for the characters of in plus the terminator.
bool ORIENTATIE_MET_SPIEGEL(char* out, const char* in, unsigned char mirror)
{
    Code c(in);
    if (mirror != 0)
        c.c[1] = GetOpposite(c.c[1]);
    // out holds the same characters as in (a mirrored X that in lacked stays unwritten).
    c.Store(out);
    out[c.length] = '\0';
    return RightHanded(c);
}

// Replacing the second letter by its opposite keeps its axis but changes the number of negatives
// by one, which is enough to flip handedness: "LBP" becomes "LTP". An incomplete code is stored
// cleaned and reported as false.
bool MAAK_RECHTSHANDIG(char* code)
{
    Code c(code);
    if (!CleanValid(c))
    {
        c.Store(code);
        return false;
    }
    if (!RightHanded(c))
        c.c[1] = GetOpposite(c.c[1]);
    c.Store(code);
    return true;
}

// Fills open positions with axes not yet used, choosing the last filled letter so that the code
// becomes right-handed. "RXX" first becomes "RPB", which is left-handed, and then "RPT". A code
// that is already complete keeps its handedness.
void MAKE_ORIENTATION_SAFE(char* code)
{
    Code c(code);
    if (CleanValid(c))
    {
        c.Store(code);
        return;
    }
    bool hasAP = false;
    bool hasLR = false;
    for (char letter : c.c)
    {
        const char upper = Upper(letter);
        hasAP = hasAP || upper == 'A' || upper == 'P';
        hasLR = hasLR || upper == 'L' || upper == 'R';
    }
    int lastFilled = -1;
    char alternative = 'X';
    for (int pos = 0; pos < 3; ++pos)
    {
        if (c.c[pos] != 'X')
            continue;
        // Left-right is supplied first, then front-back, and top-bottom once both are present; the
        // flags keep an axis from being filled in twice.
        if (!hasLR)
        {
            c.c[pos] = 'R';
            alternative = 'L';
            hasLR = true;
        }
        else if (hasAP)
        {
            c.c[pos] = 'B';
            alternative = 'T';
        }
        else
        {
            c.c[pos] = 'P';
            alternative = 'A';
            hasAP = true;
        }
        lastFilled = pos;
    }
    if (lastFilled >= 0 && !RightHanded(c))
        c.c[lastFilled] = alternative;
    c.Store(code);
}

// Gives the row of the letter's axis in the frontal order RBP. Letters other than A, P, B and T
// yield 0, so X is not distinguished from L or R.
unsigned char ORIENTATIE_AS_FRONTAAL(char letter)
{
    switch (letter)
    {
    case 'A':
    case 'P':
        return 2;
    case 'B':
    case 'T':
        return 1;
    default:
        return 0;
    }
}

signed char TEKEN_AS_FRONTAAL(char letter)
{
    return (letter == 'B' || letter == 'P' || letter == 'R') ? 1 : -1;
}

// Finds the reference position that shares the letter's axis: 'L' against "PRB" gives 1. 255 means
// that the letter is no direction or the reference lacks its axis.
unsigned char ORIENTATIE_AS_REL(char letter, const char* reference)
{
    const char opposite = GetOpposite(letter);
    if (opposite == 'X')
        return 255;
    const Code ref(reference);
    for (int row = 0; row < 3; ++row)
        if (ref.c[row] == letter || ref.c[row] == opposite)
            return static_cast<unsigned char>(row);
    return 255;
}

// The letter itself is searched for before its opposite, so it wins if the reference holds both. A
// letter without an opposite is treated as X and matches an open reference position.
int TEKEN_AS_REL(char letter, const char* reference)
{
    const char opposite = GetOpposite(letter);
    if (opposite == 'X')
        letter = 'X';
    const Code ref(reference);
    for (char r : ref.c)
        if (r == letter)
            return 1;
    for (char r : ref.c)
        if (r == opposite)
            return -1;
    return 0;
}

// Builds the matrix that takes components along the code's axes to the reference's axes: columns
// follow code, rows follow reference. "LBX" against "RBP" gives -1, 1, 1 on the diagonal.
void ORIENTATIE_REL(float (*m)[3], const char* code, const char* reference)
{
    const Code c(code);
    const Code ref(reference);
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            m[r][col] = 0.0f;
    bool rowUsed[3] = {false, false, false};
    bool placed[3] = {false, false, false};
    for (int col = 0; col < 3; ++col)
    {
        const char letter = c.c[col];
        const char opposite = GetOpposite(letter);
        if (opposite == 'X')
            continue;
        for (int row = 0; row < 3; ++row)
            if (ref.c[row] == letter || ref.c[row] == opposite)
            {
                rowUsed[row] = true;
                placed[col] = true;
                const bool itself = ref.c[0] == letter || ref.c[1] == letter || ref.c[2] == letter;
                m[row][col] = itself ? 1.0f : -1.0f;
                break;
            }
    }
    // Open letters are placed only after the known ones. In "XRP" against "RBP", handling X at
    // once would take row 0, which belongs to R.
    for (int col = 0; col < 3; ++col)
    {
        if (placed[col])
            continue;
        for (int row = 0; row < 3; ++row)
            if (!rowUsed[row])
            {
                rowUsed[row] = true;
                m[row][col] = 1.0f;
                break;
            }
    }
}

void ORIENTATIE_FRONTAAL(float (*m)[3], const char* code)
{
    ORIENTATIE_REL(m, code, "RBP");
}
