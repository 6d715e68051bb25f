// The test archive with many stored results: the time from the finger lifting on the archive
// button of the new-reminder screen to the first frame that shows the archive (its build, the
// table read, the list's first rows, the frame drawn), with 10 and with 10 000 results in one run;
// then the whole list scrolled from top to bottom, every frame timed from the finger's move to the
// frame presented, and the resident memory before and after. Headless iPhone 5 (640 × 1136), on a
// virtual clock, so only the work is timed.
// Usage: bench_archive BUILD_DIR
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/respirello.h"
#include "platform/automation/driver.h"
#include "platform/backend/backend.h"
#include "platform/host.h"
#include "platform/widget/list_view.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

double now_ms() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

long rss_kb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// A device storage whose database has the notice accepted and `results` archive rows.
fs::path storage(const fs::path& build, int results) {
    const fs::path data =
        fs::temp_directory_path() /
        ("respirello-archive-bench-" + std::to_string(getpid()) + "-" + std::to_string(results));
    fs::remove_all(data);
    fs::create_directories(data / "Documents");
    fs::copy_file(build / "memo2.sqlite", data / "Documents" / "memo2.sqlite");
    sqlite3* db = nullptr;
    sqlite3_open((data / "Documents" / "memo2.sqlite").c_str(), &db);
    sqlite3_exec(db, "UPDATE archivio2 SET zona = 'letto' WHERE Id = 1; BEGIN", nullptr, nullptr,
                 nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO archivio (data, zona) VALUES (?1, ?2)", -1, &insert,
                       nullptr);
    const char* zones[] = {" Risultato: ZONA VERDE", " Risultato: ZONA GIALLA",
                           " Risultato: ZONA ROSSA"};
    for (int i = 0; i < results; ++i) {
        char date[16];
        std::snprintf(date, sizeof date, "%02d %02d %04d", i % 28 + 1, i / 28 % 12 + 1,
                      2000 + i / 336);
        sqlite3_bind_text(insert, 1, date, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, zones[i % 3], -1, SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return data;
}

class Bench {
  public:
    Bench(const fs::path& build, int results) : data_(storage(build, results)) {
        HostOptions o;
        o.device = *find_device("iphone5");
        o.folders = make_folders(build, data_);
        o.settings = Settings::from_values(
            {{"push_app_id", "5b0c7d2e-8a41-4f3b-9c6d-2e7f1a9b3c45"},
             {"push_sender_id", "418236590127"},
             {"url_servizio_pollini", "http://127.0.0.1:8095"},
             {"chiave_servizio_pollini", "45fc6e993c590c519075d3a7b4e4479c"}});
        o.echo_console = false;
        o.virtual_clock = true;
        o.start_ms = 1772452800000;  // 2026-03-02 12:00 UTC
        auto backend = make_headless_backend(o.device);
        host_ = std::make_unique<Host>(std::move(o), std::move(*backend), [](Runtime& rt) {
            return std::make_unique<app::Respirello>(rt);
        });
        host_->launch();
        driver_ = std::make_unique<Driver>(*host_);
        tap("text=Memo terap.");
        idle();
    }
    ~Bench() {
        host_->terminate();
        fs::remove_all(data_);
    }

    // From the therapy list: the new-reminder screen, then the archive; the time from the finger
    // lifting on the archive button to the frame drawn.
    double tap_to_first_frame() {
        tap("add_ora");
        idle();
        auto at = centre("archivio");
        driver_->touch(TouchPhase::Began, at.first, at.second);
        host_->advance(50);
        const double start = now_ms();
        driver_->touch(TouchPhase::Ended, at.first, at.second);
        const double shown = now_ms();
        idle();
        if (host_->runtime().scenes.current() != "archivio") std::fprintf(stderr, "no archive\n");
        tap("indietro");
        idle();
        return shown - start;
    }

    // Opens the archive and scrolls it from top to bottom; every frame's time and the memory.
    void scroll(std::vector<double>& frames, long& rss_before, long& rss_after, size_t& most_rows) {
        tap("add_ora");
        idle();
        tap("archivio");
        idle();
        auto list = std::dynamic_pointer_cast<ListView>(driver_->find("archivio").at(0).node);
        rss_before = rss_kb();
        // Each stroke moves the list 400 units a frame: every frame makes a fresh screenful.
        const float x = 160, y = 400;
        const float end =
            static_cast<float>(list->row_count()) * list->style().row_height - list->height;
        while (list->scroll_y() < end - 1) {
            driver_->touch(TouchPhase::Began, x, y);
            for (int i = 1; i <= 10; ++i) {
                host_->advance(16);
                const double start = now_ms();
                driver_->touch(TouchPhase::Moved, x, y - 400.f * static_cast<float>(i));
                frames.push_back(now_ms() - start);
                most_rows = std::max(most_rows, list->built_rows());
            }
            host_->advance(100);
            driver_->touch(TouchPhase::Ended, x, y - 4000);
            idle();
        }
        rss_after = rss_kb();
    }

  private:
    std::pair<float, float> centre(const std::string& selector) {
        auto m = driver_->find(selector);
        if (m.empty()) return {0, 0};
        return {m[0].visible.cx(), m[0].visible.cy()};
    }
    void tap(const std::string& selector) {
        auto at = centre(selector);
        driver_->touch(TouchPhase::Began, at.first, at.second);
        host_->advance(50);
        driver_->touch(TouchPhase::Ended, at.first, at.second);
    }
    void idle() {
        for (int i = 0; i < 200 && (host_->runtime().scenes.transitioning() ||
                                    host_->runtime().loop.animating());
             ++i)
            host_->advance(16);
        host_->advance(16);
    }

    fs::path data_;
    std::unique_ptr<Host> host_;
    std::unique_ptr<Driver> driver_;
};

}  // namespace

int main(int argc, char** argv) {
    const fs::path build = argc > 1 ? argv[1] : "build";
    constexpr int kRuns = 15;
    std::vector<double> small, large;
    {
        Bench few(build, 10);
        Bench many(build, 10000);
        for (int i = 0; i < 2; ++i) {  // warm up both
            few.tap_to_first_frame();
            many.tap_to_first_frame();
        }
        for (int i = 0; i < kRuns; ++i) {
            small.push_back(few.tap_to_first_frame());
            large.push_back(many.tap_to_first_frame());
        }
        std::vector<double> frames;
        long before = 0, after = 0;
        size_t most_rows = 0;
        many.scroll(frames, before, after, most_rows);
        const double s = percentile(small, 0.5), l = percentile(large, 0.5);
        std::printf("archive, tap on the archive button to its first frame (median of %d):\n",
                    kRuns);
        std::printf("  10 results      %6.2f ms (max %.2f)\n", s, percentile(small, 1));
        std::printf("  10 000 results  %6.2f ms (max %.2f)   (goal <= 50 ms)\n", l,
                    percentile(large, 1));
        std::printf("  ratio           %6.2f x   (goal <= 1.5)\n", l / s);
        std::printf("archive of 10 000 scrolled top to bottom at 640x1136, %zu frames:\n",
                    frames.size());
        std::printf(
            "  frame median %.2f ms, p99 %.2f ms, max %.2f ms   (goal every frame < 4 ms)\n",
            percentile(frames, 0.5), percentile(frames, 0.99), percentile(frames, 1));
        std::printf("  rows made at most %zu; resident memory %.1f MB before, %.1f MB after\n",
                    most_rows, static_cast<double>(before) / 1024,
                    static_cast<double>(after) / 1024);
    }
    return 0;
}
