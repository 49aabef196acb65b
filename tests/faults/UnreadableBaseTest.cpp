// A base that exists but that the kernel refuses to read. Root reads anything,
// so when the tests run as root the checks run in a child that has dropped to
// the unprivileged user 65534.

#include "ChildProcess.h"
#include "ErrorRecorder.h"
#include "TestFiles.h"
#include "Ufileutils.h"
#include "Utcoolini.h"
#include "uPhrases.h"
#include "uRandom.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Two kinds, every slot with alternatives: read at all, it gives names and
// non-empty phrases.
const std::string kBase = "[Config]\r\nCount=2\r\n"
                          "[1]\r\nname=first\r\nCount=2\r\n"
                          "[1.1]\r\nCount=1\r\n1=ab\r\n"
                          "[1.2]\r\nCount=2\r\n1=cd\r\n2=cd\r\n"
                          "[2]\r\nname=second\r\nCount=1\r\n"
                          "[2.1]\r\nCount=1\r\n1=ef\r\n";

// Throws TCannotStage unless opening `path` for reading fails with EACCES.
void RequireRefused(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        throw TCannotStage("this user can read a file of mode 0000");
    }
    if (errno != EACCES) {
        throw TCannotStage("opening the base failed otherwise than with EACCES");
    }
}

class UnreadableBaseTest : public testing::Test {
protected:
    // Runs the checks over the base where the kernel refuses it; the readable
    // copy shows the content would have given phrases and that the directory
    // is reachable, so the emptiness comes from the refusal alone.
    void Run(const std::function<void(TCheck&, const std::string& base)>& body) {
        // The unprivileged user must reach the files.
        ASSERT_EQ(::chmod(FDir.Path().c_str(), 0755), 0);
        const std::string base = FDir.Write("base.kvl", kBase);
        const std::string readable = FDir.Write("readable.kvl", kBase);
        ASSERT_EQ(::chmod(base.c_str(), 0000), 0);
        ASSERT_EQ(::chmod(readable.c_str(), 0444), 0);
        try {
            const TFindings findings = RunAsOrdinaryUser([&] {
                TCheck check;
                const TCatalogue control = ReadCatalogue(readable);
                check.Expect(control.KindCount == 2, "the readable copy gives no catalogue");
                RequireRefused(base);
                check.Expect(FileExists(base), "FileExists does not see the unreadable base");
                body(check, base);
                return check.Findings();
            });
            for (const std::string& finding : findings) {
                ADD_FAILURE() << finding;
            }
        } catch (const TCannotStage& e) {
            GTEST_SKIP() << e.what();
        }
    }

    TTempDir FDir;
};

} // namespace

TEST_F(UnreadableBaseTest, StoreIsEmptyAndEveryReadGivesItsDefault) {
    Run([](TCheck& check, const std::string& base) {
        // Both open modes meet the refusal; neither may throw or half-load.
        for (const bool readOnly : {true, false}) {
            const std::string mode = readOnly ? " (read-only)" : " (read-write)";
            TCoolIni ini = OpenStore(base, {.ReadOnly = readOnly});
            check.Expect(ini.SectionCount() == 0, "the store holds sections" + mode);
            check.Expect(ini.ReadString("Config", "Count", "d") == "d",
                         "Config/Count is not the default" + mode);
            check.Expect(ini.ReadInteger("Config", "Count", 7) == 7,
                         "Config/Count is not the integer default" + mode);
            check.Expect(ini.ReadString("1", "name", "none") == "none",
                         "1/name is not the default" + mode);
            check.Expect(ini.ReadInteger("1.2", "Count", -1) == -1,
                         "1.2/Count is not the default" + mode);
        }
    });
}

TEST_F(UnreadableBaseTest, RefusalIsReportedOnlyWhenTheStoreIsAskedTo) {
    Run([](TCheck& check, const std::string& base) {
        const TErrorRecorder errors;
        { TCoolIni quiet = OpenStore(base); }
        check.Expect(errors.Shown().empty(), "a store with show errors off reported the refusal");
        TCoolIni loud = OpenStore(base, {.ShowErrors = true});
        check.Expect(errors.Shown() ==
                         std::vector<TLoadFailure>{{TLoadStatus::OpenFailed, EACCES, base}},
                     "a store with show errors on did not report the refusal once, as it should");
        check.Expect(loud.SectionCount() == 0, "the reporting store holds sections");
    });
}

TEST_F(UnreadableBaseTest, CatalogueIsEmptyAndPhrasesAreEmptyWithoutDraws) {
    Run([](TCheck& check, const std::string& base) {
        check.Expect(BaseRefused(OpenBase(base)), "the phrase layer does not see the refusal");
        const TCatalogue catalogue = ReadCatalogue(base);
        check.Expect(catalogue.KindCount == 0, "KindCount is not 0");
        check.Expect(catalogue.Names.empty(), "the catalogue has names");

        TRandomSource random;
        random.SeedRandom(1);
        const std::uint64_t seeded = random.State();
        // Kind 0 is what an empty catalogue selects; kind 1 exists in the content.
        for (const std::int32_t kind : {0, 1, 2}) {
            check.Expect(MakePhrase(base, kind, random).empty(),
                         "kind " + std::to_string(kind) + " gives a phrase");
        }
        check.Expect(random.State() == seeded, "the random source advanced");
    });
}
