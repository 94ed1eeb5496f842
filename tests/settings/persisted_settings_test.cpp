// Loading and saving the settings table: the table itself, defaults, key orders, stored
// texts, damaged values, the counters handed over and the periodic save.
#include "fake_clock.h"
#include "memory_settings_store.h"
#include "recording_status_list.h"

#include "link/packet_decoder.h"
#include "link/packet_layout.h"
#include "settings/persisted_settings.h"
#include "settings/setting_keys.h"
#include "simulator/monitor_emulator.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Keys = std::vector<std::string>;

struct SettingsRig {
    MemorySettingsStore store;
    PersistedSettings settings{store};

    const SettingsValues& values() const { return settings.values(); }
};

// Every persisted value set apart from its default.
void setEveryValue(PersistedSettings& s)
{
    s.set(&SettingsValues::ComPortNum, 7);
    s.set(&SettingsValues::TCPportNum, 4321);
    s.set(&SettingsValues::TCPlocalOnly, true);
    s.set(&SettingsValues::ShowReadingsAtStart, true);
    s.set(&SettingsValues::CommMethod, 8);
    s.set(&SettingsValues::Rate, 0.5);
    s.set(&SettingsValues::StartupComIsOn, true);
    s.set(&SettingsValues::StartupRTLisOn, true);
    s.set(&SettingsValues::StartupServerIsOn, true);
    s.set(&SettingsValues::StartupListen, true);
    s.setCounters({.PreResetVal1 = 1000,
                   .PreResetVal2 = 2000.5,
                   .PreResetValP1 = 3000,
                   .PreResetValP2 = 4000,
                   .PrevAbsWs1 = 1099511627775.0,
                   .PrevAbsWs2 = 5,
                   .KVOresetCount = 7,
                   .SecondsCounter = 16777215,
                   .Energy1 = {.importedWs = 8e9, .exportedWs = 0.5, .last = ChannelCounters{123, 45}},
                   .Energy2 = {.importedWs = 9, .exportedWs = 10}});
    s.set(&SettingsValues::PrevPolWs1, 6);
    s.set(&SettingsValues::PrevPolWs2, 7);
    s.set(&SettingsValues::VexThresT, 300);
    s.set(&SettingsValues::VexThres1, 140);
    s.set(&SettingsValues::VexThres2, 120);
    s.set(&SettingsValues::VexUser, "meter user");
    s.set(&SettingsValues::VexWriteEnable, true);
    s.set(&SettingsValues::AutoWriteLocal, 1);
    s.set(&SettingsValues::WebHost, "127.0.0.1:8080");
}

// The keys that only the options window writes, one at a time.
constexpr Setting kWindowOnlyKeys[] = {Setting::ComPort, Setting::TCPport, Setting::StartupServerIsOn,
                                      Setting::StartupListen, Setting::AutoWriteLocal, Setting::TCPlocalOnly,
                                      Setting::ShowReadingsAtStart};

TEST(SettingKeys, everySettingFindsItsOwnEntry_underANameNoOtherSettingUses)
{
    // The lookup is by position: an entry out of place would store one setting's
    // value under another's name, and load it back into the wrong value.
    const auto table = settingKeys();
    std::set<std::string_view> names;
    for (std::size_t index = 0; index < table.size(); ++index) {
        const auto id = static_cast<Setting>(index);
        EXPECT_EQ(table[index].id, id) << "entry " << index << " (" << table[index].name << ") is out of place";
        EXPECT_EQ(settingKey(id).id, id) << table[index].name;
        EXPECT_TRUE(names.insert(table[index].name).second) << table[index].name << " is used twice";
    }

    // The start-up load reads every setting once, so it names the whole table.
    const auto everySetting = startupLoadOrder();
    EXPECT_EQ(everySetting.size(), table.size());
    EXPECT_EQ(std::set<Setting>(everySetting.begin(), everySetting.end()).size(), everySetting.size());
    for (const auto order : {startupLoadOrder(), shutdownSaveOrder(), periodicSaveOrder()}) {
        for (const Setting id : order)
            EXPECT_EQ(settingKey(id).id, id) << settingKey(id).name;
    }
}

TEST(PersistedSettings, firstRunOnAnEmptyStore_givesEveryDefault)
{
    SettingsRig rig;
    setEveryValue(rig.settings);
    rig.settings.loadAtStartup();

    const SettingsValues& s = rig.values();
    EXPECT_EQ(s.ComPortNum, 1);
    EXPECT_EQ(s.TCPportNum, 1234);
    EXPECT_EQ(s.CommMethod, 0);
    EXPECT_DOUBLE_EQ(s.Rate, 0.126);
    EXPECT_FALSE(s.StartupComIsOn);
    EXPECT_FALSE(s.StartupRTLisOn);
    EXPECT_FALSE(s.StartupServerIsOn);
    EXPECT_FALSE(s.StartupListen);
    EXPECT_FALSE(s.TCPlocalOnly) << "every interface unless told otherwise";
    EXPECT_FALSE(s.ShowReadingsAtStart);
    EXPECT_EQ(s.counters, StoredCounters{});
    EXPECT_EQ(s.PrevPolWs1, 0);
    EXPECT_EQ(s.PrevPolWs2, 0);
    EXPECT_EQ(s.VexThresT, 60);
    EXPECT_EQ(s.VexThres1, 60);
    EXPECT_EQ(s.VexThres2, 60);
    EXPECT_EQ(s.VexUser, "****");
    EXPECT_FALSE(s.VexWriteEnable);
    EXPECT_EQ(s.AutoWriteLocal, 0);
    EXPECT_EQ(s.WebHost, "www.kvo7730.com");
    EXPECT_EQ(static_cast<const MqttSettings&>(s), MqttSettings{}) << "publishing off, port 1883, discovery on";
    EXPECT_TRUE(s.MqttDiscovery);
    EXPECT_EQ(static_cast<const HttpSettings&>(s), HttpSettings{}) << "dashboard on, port 7730, loopback only";
    EXPECT_TRUE(s.HttpLocalOnly);
    EXPECT_EQ(static_cast<const InfluxSettings&>(s), InfluxSettings{}) << "uploads off, API 1, every packet";
    EXPECT_EQ(s.InfluxDatabase, "kvo7730");
    EXPECT_TRUE(rig.store.writes.empty()) << "loading must not write";
}

TEST(PersistedSettings, eachSequence_touchesItsKeysInItsOwnOrder)
{
    SettingsRig rig;
    rig.settings.loadAtStartup();
    EXPECT_EQ(rig.store.reads,
              (Keys{"ComPort", "TCPport", "ZigbeeVersion", "Rate", "StartupComIsOn", "StartupRTLisOn",
                    "StartupServerIsOn", "StartupListen", "PreResetVal1", "PreResetVal2", "PreResetValP1",
                    "PreResetValP2", "E1B", "E2B", "E1BP", "E2BP", "KVOresetCount", "KVOCounter", "VexThresT",
                    "VexThres1", "VexThres2", "VexUser", "VexWriteEnable", "AutoWriteLocal",
                    "WebHost", "TCPlocalOnly", "MqttEnable", "MqttHost", "MqttPort", "MqttTLS", "MqttCAFile",
                    "MqttUser", "MqttPassword", "MqttTopic", "MqttDiscovery",
                    "ShowReadingsAtStart", "ImportWs1", "ExportWs1", "ImportWs2", "ExportWs2", "EnergyBase1", "EnergyBase2",
                    "HttpEnable", "HttpPort", "HttpLocalOnly", "InfluxEnable", "InfluxUrl", "InfluxApi",
                    "InfluxDatabase", "InfluxUser", "InfluxPassword", "InfluxOrg", "InfluxBucket", "InfluxToken",
                    "InfluxResolution"}));

    rig.settings.saveAtShutdown();
    EXPECT_EQ(rig.store.writes,
              (Keys{"PreResetVal1", "PreResetVal2", "PreResetValP1", "PreResetValP2", "StartupComIsOn",
                    "StartupRTLisOn", "ZigbeeVersion", "E1B", "E2B", "E1BP", "E2BP", "KVOresetCount",
                    "KVOCounter", "Rate", "VexThresT", "VexThres1", "VexThres2", "VexUser", "VexWriteEnable",
                    "WebHost", "ImportWs1", "ExportWs1", "ImportWs2", "ExportWs2", "EnergyBase1", "EnergyBase2"}));

    rig.store.writes.clear();
    rig.settings.SaveCounters();
    EXPECT_EQ(rig.store.writes,
              (Keys{"PreResetVal1", "PreResetVal2", "PreResetValP1", "PreResetValP2", "E1BP", "E2BP", "E1B",
                    "E2B", "KVOresetCount", "KVOCounter", "VexThresT", "VexThres1", "VexThres2", "VexUser",
                    "VexWriteEnable", "ImportWs1", "ExportWs1", "ImportWs2", "ExportWs2", "EnergyBase1", "EnergyBase2"}));
}

TEST(PersistedSettings, savedValues_areTheirPlainTexts)
{
    SettingsRig rig;
    setEveryValue(rig.settings);
    rig.settings.saveAtShutdown();
    for (const Setting key : kWindowOnlyKeys)
        rig.settings.save(key);

    const std::map<std::string, std::string> expected = {
        {"ComPort", "7"}, {"TCPport", "4321"}, {"TCPlocalOnly", "True"}, {"ShowReadingsAtStart", "True"}, {"ZigbeeVersion", "8"}, {"Rate", "0.5"},
        {"StartupComIsOn", "True"}, {"StartupRTLisOn", "True"}, {"StartupServerIsOn", "True"},
        {"StartupListen", "True"}, {"PreResetVal1", "1000"}, {"PreResetVal2", "2000.5"},
        {"PreResetValP1", "3000"}, {"PreResetValP2", "4000"}, {"E1B", "1099511627775"}, {"E2B", "5"},
        {"E1BP", "6"}, {"E2BP", "7"}, {"KVOresetCount", "7"}, {"KVOCounter", "16777215"}, {"VexThresT", "300"},
        {"VexThres1", "140"}, {"VexThres2", "120"}, {"VexUser", "meter user"}, {"VexWriteEnable", "True"},
        {"AutoWriteLocal", "1"}, {"WebHost", "127.0.0.1:8080"}, {"ImportWs1", "8000000000"}, {"ExportWs1", "0.5"},
        {"ImportWs2", "9"}, {"ExportWs2", "10"}, {"EnergyBase1", "123;45"}, {"EnergyBase2", ""}};
    EXPECT_EQ(rig.store.values, expected);

    SettingsRig fresh;
    fresh.settings.saveAtShutdown();
    EXPECT_EQ(fresh.store.values.at("Rate"), "0.126");
    EXPECT_EQ(fresh.store.values.at("StartupComIsOn"), "False");
    EXPECT_EQ(fresh.store.values.at("E1B"), "0");
    EXPECT_EQ(fresh.store.values.at("VexUser"), "****");
}

TEST(PersistedSettings, everyValueSurvivesASaveAndALoad)
{
    SettingsRig before;
    setEveryValue(before.settings);
    before.settings.saveAtShutdown();
    for (const Setting key : kWindowOnlyKeys)
        before.settings.save(key);

    SettingsRig after;
    after.store.values = before.store.values;
    after.settings.loadAtStartup();
    for (const SettingKey& key : settingKeys())
        EXPECT_EQ(key.save(after.values()), key.save(before.values())) << key.name;
    EXPECT_EQ(after.values().counters, before.values().counters);
}

struct StoredText {
    Setting key;
    const char* text;
    const char* loadedAs;  // the program value, saved back as text
};

TEST(PersistedSettings, storedTexts_loadWhenTheyConvertAndGiveTheDefaultWhenNot)
{
    using S = Setting;
    const StoredText cases[] = {
        {S::ComPort, "7", "7"},
        {S::ComPort, "abc", "1"},
        {S::ComPort, "", "1"},
        {S::TCPport, "70000", "1234"},
        {S::TCPport, "-32768", "1234"},
        {S::TCPport, "43259", "43259"},
        {S::TCPport, "65535", "65535"},
        {S::TCPport, "65536", "1234"},
        {S::TCPport, "0", "1234"},
        {S::ZigbeeVersion, "256", "0"},
        {S::ZigbeeVersion, "2", "2"},
        {S::Rate, "0,2", "0.2"},  // written under a locale with a decimal comma
        {S::Rate, "cheap", "0.126"},
        {S::StartupComIsOn, "True", "True"},
        {S::StartupComIsOn, "maybe", "False"},
        {S::KVOresetCount, "9", "0"},
        {S::KVOresetCount, "-1", "0"},
        {S::KVOresetCount, "5", "5"},
        {S::KVOCounter, "abc", "0"},
        {S::KVOCounter, "16777215", "16777215"},
        {S::KVOCounter, "99999999999", "0"},
        {S::E1B, "1099511627775", "1099511627775"},
        {S::E1B, "lots", "0"},
        {S::VexThres1, "1E+9", "60"},
        // The limits the options window holds its boxes to, applied to what was stored.
        {S::VexThresT, "-10", "60"},
        {S::VexThresT, "9", "60"},
        {S::VexThresT, "10", "10"},
        {S::VexThres1, "39", "60"},
        {S::VexThres1, "40", "40"},
        {S::VexThres2, "-40", "60"},
        // Counters, their offsets and the price are never negative.
        {S::PreResetVal1, "-1000000", "0"},
        {S::PreResetValP2, "-0.5", "0"},
        {S::E2B, "-1", "0"},
        {S::E1BP, "-6", "0"},
        {S::KVOCounter, "-1", "0"},
        {S::Rate, "-0.1", "0.126"},
        {S::ImportWs1, "-5", "0"},
        {S::EnergyBase1, "1000;20", "1000;20"},
        {S::EnergyBase1, "1000", ""},
        {S::EnergyBase1, "1000;-20", ""},
        {S::EnergyBase2, "", ""},
        {S::HttpPort, "0", "7730"},
        {S::HttpPort, "8080", "8080"},
        {S::HttpLocalOnly, "False", "False"},
        {S::InfluxApi, "2", "2"},
        {S::InfluxApi, "3", "1"},
        {S::InfluxResolution, "minute", "minute"},
        {S::InfluxResolution, "second", "packet"},
        {S::InfluxUrl, "https://influx.example.org:8086/proxy", "https://influx.example.org:8086/proxy"},
        {S::InfluxUrl, "http://user:secret@influx.example.org", ""},
        {S::InfluxUrl, "influx.example.org:8086", ""},
        {S::Rate, "0", "0"},
        // The trigger push box's three states.
        {S::AutoWriteLocal, "2", "2"},
        {S::AutoWriteLocal, "3", "0"},
        {S::AutoWriteLocal, "-1", "0"},
        {S::VexUser, "", ""},
        {S::WebHost, "monitor.example.org:8080", "monitor.example.org:8080"},
        {S::WebHost, "evil.example\r\nX-Injected: 1", "www.kvo7730.com"},
        {S::WebHost, "two words", "www.kvo7730.com"},
        {S::WebHost, "", "www.kvo7730.com"},
    };
    for (const StoredText& c : cases) {
        const SettingKey& key = settingKey(c.key);
        SettingsRig rig;
        setEveryValue(rig.settings);
        rig.store.values[std::string(key.name)] = c.text;
        rig.settings.loadAtStartup();
        EXPECT_EQ(key.save(rig.values()), c.loadedAs) << key.name << " stored as \"" << c.text << "\"";
    }
}

TEST(PersistedSettings, eachStoredTextThatFallsBack_isReportedOnceWithWhatIsUsedInstead)
{
    SettingsRig rig;
    rig.store.values = {{"TCPport", "43259x"}, {"ComPort", "3"}, {"Rate", "cheap"}, {"VexUser", ""}};
    rig.settings.loadAtStartup();
    EXPECT_EQ(rig.settings.fallbacks(),
              (std::vector<std::string>{
                  "The setting \"TCPport\" held \"43259x\", which is not usable; using \"1234\" instead.",
                  "The setting \"Rate\" held \"cheap\", which is not usable; using \"0.126\" instead."}));
    rig.store.values = {{"VexThresT", "-10"}, {"PreResetVal1", "-1000000"}};
    rig.settings.loadAtStartup();
    EXPECT_EQ(rig.settings.fallbacks(),
              (std::vector<std::string>{
                  "The setting \"PreResetVal1\" held \"-1000000\", which is not usable; using \"0\" instead.",
                  "The setting \"VexThresT\" held \"-10\", which is not usable; using \"60\" instead."}));
    // A second load of a good store says nothing, and says nothing again.
    rig.store.values = {{"TCPport", "43259"}};
    rig.settings.loadAtStartup();
    EXPECT_TRUE(rig.settings.fallbacks().empty());
    EXPECT_EQ(rig.values().TCPportNum, 43259);
}

TEST(PersistedSettings, aStoreThatCannotBeReadOrWritten_isReportedOnceForEach_withItsPathAndReason)
{
    SettingsRig rig;
    std::vector<std::string> said;
    rig.settings.reportStoreFailuresTo([&said](const std::string& line) { said.push_back(line); });

    rig.settings.loadAtStartup();
    rig.settings.saveAtShutdown();
    EXPECT_TRUE(said.empty()) << "a sound store was reported";

    rig.store.failing = StoreFailure{"/home/u/.config/DARavev/DARavev.ini", "a folder has the file's name"};
    rig.settings.loadAtStartup();
    rig.settings.loadAtStartup();
    rig.settings.SaveCounters();
    rig.settings.saveAtShutdown();
    rig.settings.save(Setting::Rate);
    EXPECT_EQ(said, (std::vector<std::string>{
                        "The settings could not be read from \"/home/u/.config/DARavev/DARavev.ini\" (a folder has "
                        "the file's name); the defaults are used.",
                        "The settings could not be written to \"/home/u/.config/DARavev/DARavev.ini\" (a folder has "
                        "the file's name); the settings and counters of this run are not kept."}));
}

// The 43 wire bytes as the receiver hands them to the decoder: each position at its own index.
PacketBytes decoderBytes(const std::string& wire)
{
    PacketBytes bytes{};
    for (int position = 1; position <= packet::kChecksumPosition; ++position)
        bytes[position] = static_cast<std::uint8_t>(wire.at(position + 2));
    return bytes;
}

TEST(PersistedSettings, storedPreviousCountersAndSecondsCounter_areWhatTheFirstPacketIsMeasuredFrom)
{
    MemorySettingsStore store;
    store.values = {{"E1B", "3600000"}, {"E2B", "7200"}, {"KVOCounter", "100"}};
    PersistedSettings settings(store);
    settings.loadAtStartup();

    FakeClock clock;
    RecordingStatusList statusList;
    PacketDecoder decoder(statusList, clock);
    decoder.restore(settings.values().counters);

    MonitorEmulator monitor;
    monitor.state().absWs = {3600000, 7200};
    monitor.state().secondsCounter = 100;
    monitor.state().watts = {250, 10};
    monitor.advance(10);
    ASSERT_EQ(decoder.decode(decoderBytes(monitor.packet())), PacketDecoder::Outcome::Finished);

    const LiveReadings& r = decoder.readings();
    EXPECT_EQ(r.DeltaSeconds, 10);
    EXPECT_DOUBLE_EQ(r.Watts1, 250);
    EXPECT_DOUBLE_EQ(r.Watts2, 10);
    EXPECT_DOUBLE_EQ(r.PrevAbsWs1, 3602500);
}

TEST(PersistedSettings, countersHandedOverReachTheStoreWithThePeriodicSave_andOnlyThen)
{
    SettingsRig rig;
    const StoredCounters counters{.PreResetVal1 = 123456,
                                  .PreResetVal2 = 654321,
                                  .PreResetValP1 = 11,
                                  .PreResetValP2 = 22,
                                  .PrevAbsWs1 = 33,
                                  .PrevAbsWs2 = 44,
                                  .KVOresetCount = 3,
                                  .SecondsCounter = 4242};
    rig.settings.setCounters(counters);
    EXPECT_TRUE(rig.store.writes.empty()) << "handing over is not saving";

    rig.settings.SaveCounters();
    const std::map<std::string, std::string> expected = {
        {"PreResetVal1", "123456"}, {"PreResetVal2", "654321"}, {"PreResetValP1", "11"}, {"PreResetValP2", "22"},
        {"E1B", "33"}, {"E2B", "44"}, {"KVOresetCount", "3"}, {"KVOCounter", "4242"}};
    for (const auto& [key, text] : expected)
        EXPECT_EQ(rig.store.values.at(key), text) << key;
}

TEST(PeriodicSave, isDueOnThe101stTickAndEvery101TicksAfter)
{
    PeriodicSave periodic;
    std::vector<int> dueTicks;
    for (int tick = 1; tick <= 303; ++tick) {
        if (periodic.tick())
            dueTicks.push_back(tick);
    }
    EXPECT_EQ(dueTicks, (std::vector<int>{101, 202, 303}));
}

} // namespace
