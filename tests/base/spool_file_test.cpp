// A spool gives back exactly what was written to it, as often as asked, and a failure at any
// step is said rather than giving back part of the data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/spool_file.h"
#include "support/fault_platform.h"

using qv::base::SpoolFile;
using qv::test::FaultPlatform;

namespace {

// Bytes of every value, NUL included, in no simple pattern.
std::string bytes(std::size_t size) {
    std::string out(size, '\0');
    unsigned state = 12345;
    for (char& c : out) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 16);
    }
    return out;
}

// Written in pieces of uneven sizes, as a serialiser hands them over.
void writeInPieces(SpoolFile& spool, const std::string& data) {
    static const std::size_t sizes[] = {1, 7, 4096, 3, 70000, 250};
    std::size_t at = 0;
    for (std::size_t i = 0; at < data.size(); ++i) {
        const std::size_t n = std::min(sizes[i % std::size(sizes)], data.size() - at);
        spool.write(data.data() + at, n);
        at += n;
    }
}

std::string readAll(const SpoolFile& spool, std::error_code& error) {
    std::string out;
    error = spool.readBack([&out](std::string_view piece) { out.append(piece); });
    return out;
}

TEST(SpoolFile, GivesBackWhatWasWrittenAsOftenAsAsked) {
    // Around the size in which it writes and reads.
    for (const std::size_t size : {0u, 1u, 65535u, 65536u, 65537u, 300001u}) {
        SCOPED_TRACE(size);
        const std::string data = bytes(size);
        SpoolFile spool;
        ASSERT_FALSE(spool.create());
        writeInPieces(spool, data);
        EXPECT_EQ(spool.size(), size);
        ASSERT_FALSE(spool.finish());
        for (int time = 0; time < 2; ++time) {
            std::error_code error;
            EXPECT_EQ(readAll(spool, error), data);
            EXPECT_FALSE(error);
        }
    }
}

TEST(SpoolFile, AFailureIsSaidAndNothingIsGivenBackAfterIt) {
    struct Case {
        const char* operation;
        int occurrence;
        bool atCreate;   // create() says it
        bool atFinish;   // finish() says it (and so readBack)
    };
    const Case cases[] = {
        {"openTemporary", 1, true, true},
        {"write", 1, false, true},
        {"write", 3, false, true},  // the disk full half-way
        {"readAt", 1, false, false},
        {"readAt", 2, false, false},
    };
    const std::string data = bytes(300000);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + std::to_string(c.occurrence));
        FaultPlatform faults;
        faults.failOn(c.operation, c.occurrence);
        const qv::base::ScopedPlatform scoped(faults);
        SpoolFile spool;
        EXPECT_EQ(static_cast<bool>(spool.create()), c.atCreate);
        writeInPieces(spool, data);
        EXPECT_EQ(static_cast<bool>(spool.finish()), c.atFinish);
        std::error_code error;
        const std::string back = readAll(spool, error);
        EXPECT_EQ(error, std::make_error_code(std::errc::no_space_on_device));
        EXPECT_TRUE(faults.failed());
        // What came before a failed read is a true prefix; never more.
        EXPECT_EQ(back, data.substr(0, back.size()));
        EXPECT_LT(back.size(), data.size());
    }
}

// A file that gives less than was written (cut short beneath us) ends the read with a failure
// instead of asking for the missing bytes for ever.
class EndsEarly : public qv::base::ForwardingPlatform {
public:
    std::error_code readAt(qv::base::Handle handle, void* data, std::size_t size, std::uint64_t offset,
                           std::size_t& done) override {
        if (offset >= 1000) {
            done = 0;
            return {};
        }
        return ForwardingPlatform::readAt(handle, data, std::min<std::size_t>(size, 1000 - offset), offset, done);
    }
};

TEST(SpoolFile, AShortFileIsAFailure) {
    SpoolFile spool;
    ASSERT_FALSE(spool.create());
    spool.write(bytes(5000));
    ASSERT_FALSE(spool.finish());
    EndsEarly early;
    const qv::base::ScopedPlatform scoped(early);
    std::error_code error;
    EXPECT_EQ(readAll(spool, error), bytes(1000));
    EXPECT_EQ(error, std::make_error_code(std::errc::io_error));
}

TEST(SpoolFile, WhatIsNotFinishedIsNotGivenBack) {
    SpoolFile spool;
    ASSERT_FALSE(spool.create());
    spool.write("abc");
    std::error_code error;
    EXPECT_EQ(readAll(spool, error), "");
    EXPECT_TRUE(error);
    ASSERT_FALSE(spool.finish());
    EXPECT_EQ(readAll(spool, error), "abc");
    EXPECT_FALSE(error);
}

}  // namespace
