// The leak check that ends every sanitized test process completes, whatever
// the process holds then. A library loaded at run time (the JPEG library
// behind Qt's image plugin is one) keeps its thread-local values in a
// dynamic TLS block that the C library allocates with malloc. The sanitizer
// runtime of GCC 12 takes such a block that lies 16 bytes past a page start
// for one of an old C library, and reads the block's place and size from the
// 16 bytes before it: the allocator's own header. The leak check at exit
// then reads that made-up range and its tracer dies of a segmentation fault
// ("Tracer caught signal 11 … LeakSanitizer has encountered a fatal error"),
// red after every test passed, as often as malloc puts a block there. The
// tests run with the option that turns that guess off
// (QM_TEST_ASAN_OPTIONS in cmake/QumetraSettings.cmake); the leak check still
// reaches those blocks through the thread's TLS.

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

const char* const kPlantingTest = "ExitLeakCheck.DISABLED_ADynamicTlsBlockLiesAtAPageStartPlus16UntilExit";

} // namespace

// The child's part: a thread whose dynamic TLS block of the probe library
// lies 16 bytes past a page start is still running when the process ends.
// Each new thread's block comes from fresh heap; a few small blocks taken
// first move it along the page, until one lies there.
TEST(ExitLeakCheck, DISABLED_ADynamicTlsBlockLiesAtAPageStartPlus16UntilExit)
{
    void* probe = ::dlopen(QM_TLS_PROBE, RTLD_NOW);
    ASSERT_NE(probe, nullptr) << ::dlerror();
    const auto address = reinterpret_cast<void* (*)()>(::dlsym(probe, "QmTlsProbeAddress"));
    ASSERT_NE(address, nullptr);
    for (int attempt = 0; attempt < 4096; ++attempt) {
        std::atomic<std::uintptr_t> block { 0 };
        std::thread thread([&block, address, attempt] {
            std::vector<void*> before;
            for (int i = 0; i < attempt % 256; ++i)
                before.push_back(std::malloc(4));
            const auto at = reinterpret_cast<std::uintptr_t>(address());
            for (void* p : before)
                std::free(p);
            const bool stays = at % 4096 == 16;
            block = at;
            // Touches nothing of the test's once it has told its address.
            while (stays)
                ::pause();
        });
        while (block == 0)
            std::this_thread::yield();
        if (block % 4096 == 16) {
            std::printf("dynamic TLS block at 0x%jx, thread running at exit\n", std::uintmax_t(block.load()));
            std::fflush(stdout);
            thread.detach();
            return;
        }
        thread.join();
    }
    FAIL() << "no dynamic TLS block came to lie 16 bytes past a page start";
}

// The test process with such a thread ends with its leak check done, under
// the options the tests run with.
TEST(ExitLeakCheck, CompletesWithADynamicTlsBlockAtAnyAddress)
{
    if (!kAddressSanitizer)
        GTEST_SKIP() << "no leak check without AddressSanitizer";
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral(QM_TEST_ASAN_OPTIONS));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_filter=%1").arg(QLatin1String(kPlantingTest)),
            QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_color=no") });
    ASSERT_TRUE(child.waitForFinished(300000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_TRUE(output.contains(QLatin1String("thread running at exit"))) << qPrintable(output);
    EXPECT_FALSE(output.contains(QLatin1String("LeakSanitizer has encountered a fatal error"))) << qPrintable(output);
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << qPrintable(output);
}
