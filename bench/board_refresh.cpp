// The pollen board against the local stand-in service: from the board's build (its request goes
// out) to the reply handled, and to the first refresh pass that fills the table (250 ms after the
// reply by design), in real time, over many arrivals. The app runs headless on the real clock.
// Usage: bench_board_refresh BUILD_DIR [ARRIVALS]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/respirello.h"
#include "platform/automation/driver.h"
#include "platform/backend/backend.h"
#include "platform/host.h"

namespace {

using namespace platform;

double now_ms() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Starts the service on a free port; its address, or "" when it did not start.
std::string start_service(const std::filesystem::path& build, pid_t* pid) {
    int out[2];
    if (pipe(out) != 0) return "";
    *pid = fork();
    if (*pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        const std::string exe = (build / "respirello-pollini").string();
        execl(exe.c_str(), exe.c_str(), "--port", "0", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    // The access lines go on to a pipe nobody reads: keep it open and drained.
    std::thread([fd = out[0]] {
        char buf[4096];
        while (read(fd, buf, sizeof buf) > 0) {
        }
        close(fd);
    }).detach();
    const std::string prefix = "listening on ";
    return line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : "";
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path build = argc > 1 ? argv[1] : "build";
    const int arrivals = argc > 2 ? std::atoi(argv[2]) : 40;
    pid_t service = 0;
    const std::string url = start_service(build, &service);
    if (url.empty()) {
        std::fprintf(stderr, "the pollen service did not start\n");
        return 1;
    }

    HostOptions o;
    o.device = *find_device("iphone5");
    auto data = std::filesystem::temp_directory_path() /
                ("respirello-board-bench-" + std::to_string(getpid()));
    o.folders = make_folders(build, data);
    o.settings =
        Settings::from_values({{"push_app_id", "5b0c7d2e-8a41-4f3b-9c6d-2e7f1a9b3c45"},
                               {"push_sender_id", "418236590127"},
                               {"url_servizio_pollini", url},
                               {"chiave_servizio_pollini", "45fc6e993c590c519075d3a7b4e4479c"}});
    o.echo_console = false;
    auto backend = make_headless_backend(o.device);
    if (!backend) return 1;
    Host host(std::move(o), std::move(*backend),
              [](Runtime& rt) { return std::make_unique<app::Respirello>(rt); });
    host.launch();
    Driver driver(host);
    auto line3 = [&] {
        auto m = driver.find("riga3");
        return m.empty() ? std::string() : m[0].node->text_value().value_or("");
    };

    std::vector<double> to_reply, to_pass;
    int failures = 0;
    size_t most_watched_after = 0;  // descriptors the loop still watched once a board was filled
    int deadlines_after = 0;        // fillings after which a real-time deadline was left
    for (int i = 0; i < arrivals; ++i) {
        auto& rt = host.runtime();
        host.app().set_state("sigla_regione", "LOM");
        host.app().set_state("regione_scelta", "Lombardia");
        const double start = now_ms();
        rt.scenes.show("manuale");
        host.settle();
        host.finish_work(10'000);
        const double replied = now_ms();
        // The refresh timer runs on the real clock: sleep until it is due, then run it.
        while (line3() == "Connessione al server..." && now_ms() - start < 5'000) {
            if (auto next = rt.loop.next_deadline()) {
                const int64_t wait = *next - host.clock().now_ms();
                if (wait > 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
            }
            host.settle();
        }
        const double passed = now_ms();
        // Filled means line 3 shows a week (DD-MM-YYYY), on every build of the board.
        const std::string shown = line3();
        if (shown.size() != 10 || shown[2] != '-' || rt.alerts.any()) {
            ++failures;
        } else {
            to_reply.push_back(replied - start);
            to_pass.push_back(passed - start);
        }
        // Once filled, nothing is left to wake the loop: no socket watched (a kept-alive connection
        // waits unwatched in libcurl's cache), no real-time deadline.
        most_watched_after = std::max(most_watched_after, rt.loop.watched());
        if (rt.loop.real_wait_ms()) ++deadlines_after;
        rt.scenes.show("info");
        host.settle();
        rt.scenes.discard("manuale");
    }
    host.terminate();
    kill(service, SIGTERM);
    waitpid(service, nullptr, 0);
    std::filesystem::remove_all(data);
    if (to_reply.empty()) {
        std::fprintf(stderr, "no arrival got its reply\n");
        return 1;
    }
    std::printf("board against the local service, %zu arrivals (%d failed):\n", to_reply.size(),
                failures);
    std::printf("  build to reply handled: median %.2f ms, p95 %.2f ms\n",
                percentile(to_reply, 0.5), percentile(to_reply, 0.95));
    std::printf(
        "  build to first refresh pass: median %.1f ms, p95 %.1f ms (250 ms of it the "
        "schedule)\n",
        percentile(to_pass, 0.5), percentile(to_pass, 0.95));
    std::printf(
        "  once filled: at most %zu descriptors watched, a real-time deadline left after %d "
        "of them (goal 0 and 0)\n",
        most_watched_after, deadlines_after);
    return failures == 0 ? 0 : 1;
}
