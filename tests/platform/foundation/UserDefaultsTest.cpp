/*
 * Tests a settings store that keeps values in a property-list file. The store answers stored
 * values before fallbacks registered with registerDefaults, and it writes its values only when
 * synchronize is called. The tests also cover a damaged file, which is moved aside to a .bak copy,
 * and files or folders that cannot be read or written, which are left untouched. A
 * SettingsFileMessages object collects what the user is told, so each test can check there is
 * exactly one message. writeKept gives the later tests a valid file whose bytes they compare
 * afterwards.
 */
#include "platform/foundation/UserDefaults.h"

#include "SettingsFileMessages.h"
#include "TestUtil.h"
#include "Unreadable.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Settings written as a run before left them; answers their bytes.
QByteArray writeKept(const QString &path)
{
    UserDefaults defaults(path);
    defaults.setBool(true, "kept");
    // synchronize is the call that writes the file; without it readFile would find nothing to
    // return.
    EXPECT_TRUE(defaults.synchronize());
    return TestUtil::readFile(path);
}

} // namespace

TEST(UserDefaults, StoredValuesWinOverRegisteredFallbacks)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("defaults.plist"));
    defaults.registerDefaults({{"firstLaunch", 1}, {"inspectorVisible", 1}, {"rootPathes", QVariantMap()}});
    EXPECT_TRUE(defaults.boolForKey("firstLaunch"));
    // A registered fallback answers reads but does not count as a stored value.
    EXPECT_FALSE(defaults.hasStoredValue("firstLaunch"));
    // A stored 0 reads as false and hides the registered 1.
    defaults.setInteger(0, "firstLaunch");
    EXPECT_FALSE(defaults.boolForKey("firstLaunch"));
    EXPECT_TRUE(defaults.boolForKey("inspectorVisible"));
    // Removing the stored value uncovers the registered fallback again, so the key reads true.
    defaults.removeObjectForKey("firstLaunch");
    EXPECT_TRUE(defaults.boolForKey("firstLaunch"));
    // A key with neither a stored nor a registered value reads as false, and as a null string.
    EXPECT_FALSE(defaults.boolForKey("unknown"));
    EXPECT_EQ(defaults.stringForKey("unknown"), QString());
}

TEST(UserDefaults, ValuesKeepTheirKindsAcrossInstances)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.plist");
    {
        UserDefaults defaults(path);
        defaults.setFloat(312.5f, "lastLeftPaneWidth");
        defaults.setBool(false, "rulerActive");
        defaults.setObject(QVariantMap{{"/p/site", QStringLiteral("/p/site")}}, "rootPathes");
        defaults.setObject(QVariantList{QStringLiteral("/a"), QStringLiteral("/b")}, "expandedFilePaths");
        // The inner scope ends this instance before `again` opens the same path, so every value
        // below comes from the file.
        ASSERT_TRUE(defaults.synchronize());
    }
    UserDefaults again(path);
    again.registerDefaults({{"rulerActive", true}});
    EXPECT_FLOAT_EQ(again.floatForKey("lastLeftPaneWidth"), 312.5f);
    EXPECT_EQ(again.objectForKey("rulerActive").typeId(), QMetaType::Bool);
    EXPECT_FALSE(again.boolForKey("rulerActive"));
    EXPECT_EQ(again.dictionaryForKey("rootPathes").value("/p/site").toString(), QStringLiteral("/p/site"));
    EXPECT_EQ(again.arrayForKey("expandedFilePaths").size(), 2);
}

// An empty file is damaged like any other: the program never writes one (#100).
TEST(UserDefaults, ADamagedFileIsKeptAsideAndTheUserToldOnce)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
    } damaged[] = {
        {"no property list", "this is not a property list"},
        {"empty", ""},
        {"blank lines only", "\n \n"},
    };
    // Each row gets its own messages and temporary folder, so the one-message count covers that
    // file alone.
    for (const auto &row : damaged) {
        SCOPED_TRACE(row.name);
        SettingsFileMessages messages;
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.plist");
        ASSERT_TRUE(TestUtil::writeFile(path, row.bytes));
        {
            UserDefaults defaults(path);
            defaults.setBool(true, "x");
            // The result of synchronize is not checked here; the test checks the .bak copy and the
            // rewritten file.
            defaults.synchronize();
        }
        ASSERT_TRUE(QFile::exists(path + ".bak"));
        // The damaged bytes are kept byte for byte, even when there are none.
        EXPECT_EQ(TestUtil::readFile(path + ".bak"), row.bytes);
        EXPECT_TRUE(UserDefaults(path).boolForKey("x"));
        const QStringList told = messages.told();
        // The store both opens and writes the damaged file, yet the user is told only once.
        ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
        EXPECT_TRUE(told[0].contains(path + " is damaged")) << told[0].toStdString();
        EXPECT_TRUE(told[0].contains("kept as " + path + ".bak;")) << told[0].toStdString();
        EXPECT_TRUE(told[0].contains("default settings")) << told[0].toStdString();
    }
}

// A file that cannot be read is not damaged: it is the user's (#80).
TEST(UserDefaults, AFileThatCannotBeReadKeepsItsNameAndBytesAndIsNeverWritten)
{
    SettingsFileMessages messages;
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.plist");
    const QByteArray bytes = writeKept(path);
    {
        Unreadable unreadable(path);
        // holds() is false when this process can still read the file; the test is then skipped.
        if (!unreadable.holds())
            GTEST_SKIP() << "permissions cannot be made to stop this process";
        UserDefaults defaults(path);
        EXPECT_FALSE(defaults.boolForKey("kept"));
        defaults.setBool(true, "new");
        EXPECT_TRUE(defaults.boolForKey("new")) << "kept in memory";
        // Writing fails instead of replacing the unreadable file, while the new value stays in
        // memory.
        EXPECT_FALSE(defaults.synchronize());
        // A second instance on the same path adds no second message.
        UserDefaults again(path);
    }
    EXPECT_EQ(TestUtil::readFile(path), bytes);
    EXPECT_FALSE(QFile::exists(path + ".bak"));
    const QStringList told = messages.told();
    ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
    EXPECT_TRUE(told[0].contains(path + " cannot be read (")) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains("nothing is saved over it")) << told[0].toStdString();
}

// Settings that cannot be written are told once, with the file, the cause
// and what follows, however often they are written (#85).
TEST(UserDefaults, SettingsThatCannotBeWrittenAreToldOnceWithTheFileAndTheCause)
{
    struct Case
    {
        const char *name;
        bool folder;
        mode_t mode;
        const char *cause;
    };
    // mode is the permission given to the file or, when folder is set, to its folder; cause is the
    // start of the reason the message must name.
    for (const Case &row : {Case{"a read-only file", false, 0444, "Permission denied (the file cannot be written)"},
                            Case{"a read-only folder", true, 0555, "Permission denied (no new file can be made in "}}) {
        SCOPED_TRACE(row.name);
        SettingsFileMessages messages;
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.plist");
        const QByteArray bytes = writeKept(path);
        {
            Unreadable readOnly(row.folder ? dir.path() : path, row.mode);
            if (!readOnly.holds())
                GTEST_SKIP() << "permissions cannot be made to stop this process";
            UserDefaults defaults(path);
            // Three failed writes on one instance still give exactly one message.
            for (int write = 0; write < 3; ++write) {
                defaults.setInteger(write, "lastLeftPaneWidth");
                EXPECT_FALSE(defaults.synchronize());
            }
        }
        // The bytes written by writeKept survive every failed write.
        EXPECT_EQ(TestUtil::readFile(path), bytes);
        const QStringList told = messages.told();
        ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
        EXPECT_TRUE(told[0].startsWith("Quillmark's settings file " + path + " cannot be written: " + row.cause))
            << told[0].toStdString();
        EXPECT_TRUE(told[0].contains("will not be kept when Quillmark quits")) << told[0].toStdString();
    }
}
