// The command line: options that would have no effect are refused, model
// codes are the seven the maker builds, and the loader switches map to the
// engine's behaviour.
#include "tools/klvsim/options.h"

#include <gtest/gtest.h>

namespace klvsim {
namespace {

// Builds argv the way the program sees it: the program name first, then the line split at single
// spaces. An empty line adds nothing, since splitting it would add one empty argument.
ParsedCommandLine Parse(const QString& line) {
    QStringList args = {QStringLiteral("klvsim")};
    if (!line.isEmpty())
        args += line.split(' ');
    return ParseCommandLine(args);
}

// Each row is a line that must be refused, with a part of its message. The match is a substring,
// so the "ks-20l" row shows that codes are compared with their case.
TEST(KlvsimOptions, OptionsWithoutTheirModuleOrWithBadValuesAreRefused) {
    struct Row {
        const char* line;
        const char* error; // part of the message
    } rows[] = {
        {"--net-modules 1 --pty-link /tmp/klv0", "--pty-link is for the serial module"},
        {"--net-modules 2 --pace", "--pace is for the serial module"},
        {"--net-modules 1 --model KS-20L", "--model is for the serial module"},
        {"--serial --net-state m.txt", "--net-state is for the Ethernet modules"},
        {"--serial --net-model KE-20R", "--net-model is for the Ethernet modules"},
        {"--serial --ip-port 56100", "--ip-port is for the Ethernet modules"},
        {"--serial --net-modules 0 --bind 127.0.0.2", "--bind is for the Ethernet modules"},
        {"--serial --drop-every 3", "--drop-every is for the Ethernet modules"},
        {"--net-modules 1 --state a.txt --net-state b.txt", "give one of them"},
        {"--net-modules 0", "no module"},
        {"--model KS-21L",
         "--model: KS-21L is not one of KE-20L, KE-20R, KS-20L, KS-20R, KU-20L, KU-20R, KS-21R"},
        {"--model ks-20l", "is not one of"},
        {"--net-model KE-29L", "--net-model: KE-29L is not one of"},
        {"--loader-ack maybe", "ok, eb, wrong or none"},
        {"--boot-loader --no-bootloader", "exclude each other"},
    };
    for (const auto& row : rows) {
        const auto r = Parse(QString::fromLatin1(row.line));
        // The line is streamed with the failure so the failing row is named.
        EXPECT_FALSE(r.ok) << row.line;
        EXPECT_TRUE(r.error.contains(QLatin1String(row.error)))
            << row.line << " -> " << r.error.toStdString();
    }
}

// Accepted lines must land in r.sim: module counts, paths, the model, the port and the engine's
// loader settings.
TEST(KlvsimOptions, AcceptedLinesReachTheSimulatorOptions) {
    {
        // --serial and --net-modules 0 together leave the serial module alone, so the serial-only
        // --pty-link and --model are accepted.
        const auto r = Parse("--serial --pty-link /tmp/klv0 --net-modules 0 --model KS-21R");
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_TRUE(r.sim.serial);
        EXPECT_EQ(r.sim.netModules, 0);
        EXPECT_EQ(r.sim.ptyLink, "/tmp/klv0");
        ASSERT_TRUE(r.sim.serialState.has_value());
        EXPECT_EQ(r.sim.serialState->modelCode(), "KS-21R");
    }
    {
        // Without a serial module, --net-state names Ethernet module 1's file.
        const auto r = Parse("--net-modules 2 --net-state m.txt --net-model KU-20R");
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_FALSE(r.sim.serial);
        EXPECT_EQ(r.sim.netStatePath, "m.txt");
        EXPECT_EQ(r.sim.netModel, "KU-20R");
    }
    {
        const auto r = Parse("--serial --boot-loader");
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        // --boot-loader reaches the engine as startInLoader.
        EXPECT_TRUE(r.sim.engine.startInLoader);
    }
    {
        // No module named: one of each, so every option has its module.
        const auto r = Parse("--pty-link /tmp/klv0 --ip-port 56100 --pace");
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_TRUE(r.sim.serial);
        EXPECT_EQ(r.sim.netModules, 1);
        EXPECT_EQ(r.sim.ipPort, 56100);
    }
    // Each loader switch maps to one LoaderFault; "ok" maps to None, and --no-bootloader is a
    // fault of its own.
    struct Mode {
        const char* line;
        LoaderFault fault;
    } modes[] = {
        {"--loader-ack ok", LoaderFault::None},
        {"--loader-ack eb", LoaderFault::SearchByteLineAck},
        {"--loader-ack wrong", LoaderFault::WrongLineAck},
        {"--loader-ack none", LoaderFault::MissingLineAck},
        {"--no-bootloader", LoaderFault::NoLoader},
    };
    for (const auto& m : modes) {
        const auto r = Parse(QString::fromLatin1(m.line));
        // ASSERT stops at the first refused line, since its r.sim would be meaningless.
        ASSERT_TRUE(r.ok) << m.line << ": " << r.error.toStdString();
        EXPECT_EQ(r.sim.engine.loaderFault, m.fault) << m.line;
    }
}

} // namespace
} // namespace klvsim
