/*
 * Writes one value of each width and two strings through MFile, once per byte order, and has
 * python3 decode the bytes, so the layout is judged by a reader that shares no code with MFile.
 * The order of the write calls, the struct format in the script and the expected output line
 * describe the same layout and have to be changed together.
 */
#include "common/filesystem/MFile.h"

#include "FileTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include "testsupport/Command.h"

using namespace FileTestSupport;

namespace
{

/// Runs a command and returns what it printed on stdout.
std::string RunCommand(std::string const& command)
{
    return TrevTest::CommandOutput(command);
}

// python3's struct module decodes what MFile wrote, in both byte orders.
TEST(MFileLayoutTest, PythonStructReadsTheValues)
{
    if (!std::filesystem::exists(TREV_PYTHON3))
        GTEST_SKIP() << "python3 is not available at " << TREV_PYTHON3;
    ScratchFolder folder;
    for (bool big : {false, true})
    {
        std::string const path = folder.File(big ? "big.bin" : "little.bin");
        {
            MFile file;
            // The byte order has to be set before the first write, because the values are swapped
            // on their way into the file.
            file.SET_FILESWAP(big ? MSwap::SWAP_BIG : MSwap::SWAP_LITTLE);
            ASSERT_TRUE(file.OPEN_WRITE(path.c_str()));
            short const s = -12345;
            unsigned int const u = 4000000000u;
            long long const ll = -1234567890123LL;
            float const f = 0.15625f;
            double const d = -2.5e-8;
            file.WriteInt16(&s, 1);
            file.WriteInt32(&u, 1);
            file.WriteInt64(&ll, 1);
            file.WRITE(&f, 1);
            file.WRITE(&d, 1);
            file.WRITE_STRING_DATA("abc");
            file.WRITE_STRING_RAW("hello");
            ASSERT_TRUE(file.CLOSE());
        }
        std::string const order = big ? ">" : "<";
        // With an explicit order character struct adds no padding, so the numbers take 2+4+8+4+8 =
        // 26 bytes. "abc" follows behind a 16-bit length and "hello" behind a 64-bit one, which
        // ends the file at 26+5+13 = 44, and the assert in the script catches stray bytes.
        std::string const script = "import struct,sys\n"
                                   "b=open(sys.argv[1],'rb').read()\n"
                                   "o=sys.argv[2]\n"
                                   "v=struct.unpack_from(o+'hIqfd',b,0)\n"
                                   "p=struct.calcsize(o+'hIqfd')\n"
                                   "n=struct.unpack_from(o+'H',b,p)[0]\n"
                                   "t=b[p+2:p+2+n].decode()\n"
                                   "p+=2+n\n"
                                   "m=struct.unpack_from(o+'Q',b,p)[0]\n"
                                   "r=b[p+8:p+8+m].decode()\n"
                                   "assert p+8+m==len(b)\n"
                                   "print(v[0],v[1],v[2],repr(v[3]),repr(v[4]),t,r)\n";
        std::string const scriptPath = folder.File("check.py");
        WriteAll(scriptPath, script);
        // The quotes keep a shell from reading < or > as a redirection.
        std::string const output =
            RunCommand(std::string(TREV_PYTHON3) + " " + scriptPath + " " + path + " '" + order + "'");
        EXPECT_EQ(output, "-12345 4000000000 -1234567890123 0.15625 -2.5e-08 abc hello\n")
            << (big ? "big" : "little");
    }
}

} // namespace
