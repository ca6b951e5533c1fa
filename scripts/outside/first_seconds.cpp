// Measures the first seconds of the program on a file from outside, by watching the framebuffer of an Xvfb
// started with -fbdir and the program's figures in /proc.
// usage: first_seconds FRAMEBUFFER KEYS WINDOW LINE COMMAND...
// Goes to the end of LINE of the source editor's text (with LINE 0, to the end of the fourth line from the end
// of the text) and, from half a second after the first paint, types KEYS letters, one every 150 ms (with KEYS
// 0, types nothing, for the figures of an open left alone), waits until the program and the programs it runs
// have been idle for three seconds, and types KEYS more there. The window measured after the first paint is
// that of WINDOW keys, so that an open left alone and one typed into are measured over the same seconds.
// Prints one JSON object: the processor time (all threads, and the main thread alone) of the window in which
// the first letters were typed, per key, and that of the letters typed once idle, alone and with what they
// cost until the program is idle again; when the background work
// after the open went quiet, and the processor time until then; and the resident memory over time. With
// PROBE_VISUAL set, the keys are typed in the visual editor, which it switches to once at the line. The keys
// are counted apart from PROBE_COUNT_FROM ms after the first paint (or, with none, from when this open went
// quiet): the processor time from the first key up to then and from then until idle, and how many keys came
// before it.
#include <X11/Xlib.h>
#include <X11/XWDFile.h>
#include <X11/extensions/XTest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "probe.h"

using namespace probe;

namespace {

constexpr double key_gap_ms = 150, start_after_ms = 500, idle_window_ms = 3000, idle_cpu_ms = 40;

// The whole of a file, or what could be read of it before its process ended.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::string text;
  try {
    text.assign(std::istreambuf_iterator<char>(file), {});
  } catch (const std::exception&) {
  }
  return text;
}

// User and system time, from /proc/PID/stat: of all threads of the program and of the processes that it
// started and has waited for, and of those that it started, directly or not, that still run, such as TeX.
double process_cpu_ms(pid_t pid) {
  std::map<pid_t, std::pair<pid_t, double>> processes;
  std::error_code failed;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", failed)) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = read_file(entry.path() / "stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 2));
    std::vector<std::string> field{"", "", ""};
    for (std::string value; field.size() < 18 && fields >> value;) field.push_back(value);
    if (field.size() < 18) continue;
    double ticks = std::atof(field[14].c_str()) + std::atof(field[15].c_str());
    if (std::atoi(name.c_str()) == pid) ticks += std::atof(field[16].c_str()) + std::atof(field[17].c_str());
    processes[std::atoi(name.c_str())] = {std::atoi(field[4].c_str()), ticks};
  }
  double ticks = 0;
  for (const auto& [process, parent_and_ticks] : processes) {
    pid_t up = process;
    for (int depth = 0; up > 1 && up != pid && depth < 64; ++depth) {
      const auto found = processes.find(up);
      up = found == processes.end() ? 0 : found->second.first;
    }
    if (up == pid) ticks += parent_and_ticks.second;
  }
  return ticks * 1000 / sysconf(_SC_CLK_TCK);
}

// The main thread's time on the processor, in nanoseconds from /proc/PID/schedstat.
double main_cpu_ms(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/schedstat");
  double nanoseconds = 0;
  file >> nanoseconds;
  return nanoseconds / 1e6;
}

// The main thread's minor page faults, from /proc/PID/task/PID/stat: pages that it touched again after the
// allocator gave them back to the system, among others.
double main_faults(pid_t pid) {
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 2));
  std::string value;
  for (int field = 3; field <= 10 && fields >> value; ++field) {
  }
  return std::atof(value.c_str());
}

struct Sample {
  double at, process, main, rss, faults;
};

struct Probe {
  pid_t pid;
  double painted;
  std::vector<Sample> samples{};

  Sample sample() {
    samples.push_back({now_ms() - painted, process_cpu_ms(pid), main_cpu_ms(pid), resident_mb(pid), main_faults(pid)});
    return samples.back();
  }
  // Sleeps until `at` (from the first paint), sampling on the way.
  void until(double at) {
    while (now_ms() - painted < at) {
      sample();
      usleep(std::clamp<useconds_t>(useconds_t((at - (now_ms() - painted)) * 1000), 0, 50'000));
    }
  }
  // The time from the first paint to the start of the first three seconds with almost no processor time, after `from`.
  double idle_after(double from, double timeout) {
    until(from);
    while (now_ms() - painted < timeout) {
      until(now_ms() - painted + 50);
      const Sample& last = samples.back();
      const auto window = std::ranges::find_if(samples, [&](const Sample& s) { return s.at >= last.at - idle_window_ms; });
      if (window->at <= last.at - idle_window_ms + 60 && window->at >= from && last.process - window->process < idle_cpu_ms)
        return window->at;
    }
    return -1;
  }
  // The same, found afterwards among the samples taken: the start of the first three seconds, from `from`,
  // in which the program spent almost no processor time; or -1.
  double quiet_since(double from) const {
    for (auto start = samples.begin(); start != samples.end(); ++start) {
      if (start->at < from) continue;
      const auto end = std::find_if(start, samples.end(), [&](const Sample& s) { return s.at >= start->at + idle_window_ms; });
      if (end == samples.end()) break;
      if (end->process - start->process < idle_cpu_ms) return start->at;
    }
    return -1;
  }
  // When the work in hand after `from` ended, keys or none: the first sample after which the program spent
  // less than a tenth of a processor for half a second, which keys typed one every 150 ms stay well under;
  // or -1.
  double work_ended(double from) const {
    for (auto start = samples.begin(); start != samples.end(); ++start) {
      if (start->at < from) continue;
      const auto end = std::find_if(start, samples.end(), [&](const Sample& s) { return s.at >= start->at + 500; });
      if (end == samples.end()) break;
      if (end->process - start->process < 50) return start->at;
    }
    return -1;
  }
  // The first sample at or after `at`, or the last.
  const Sample& at(double at) const {
    const auto found = std::ranges::find_if(samples, [&](const Sample& s) { return s.at >= at; });
    return found == samples.end() ? samples.back() : *found;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) return std::fputs("usage: first_seconds FRAMEBUFFER KEYS WINDOW LINE COMMAND...\n", stderr), 2;
  const int keys = std::atoi(argv[2]);
  const int window_keys = std::max(keys, std::atoi(argv[3]));
  const int line = std::atoi(argv[4]);
  const auto framebuffer = probe::map_framebuffer(argv[1]);
  Display* display = XOpenDisplay(nullptr);
  if (!framebuffer || !display) return std::fputs("no framebuffer or display\n", stderr), 2;
  const auto [bytes, size, width, height, pixels] = *framebuffer;
  const std::vector<uint32_t> blank(pixels, pixels + width * height);
  const auto painted_pixels = [&] {
    size_t count = 0;
    for (size_t i = 0; i < blank.size(); ++i) count += pixels[i] != blank[i];
    return count;
  };

  const double start = now_ms();
  const pid_t pid = launch(argv + 5);
  // The first paint: the window covers a large part of the screen.
  while (painted_pixels() < width * height / 4) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return std::fputs("the program ended\n", stderr), 1;
    if (now_ms() - start > 60'000) return kill(-pid, SIGKILL), std::fputs("no window\n", stderr), 1;
    usleep(2000);
  }
  Probe probe{pid, now_ms()};
  probe.sample();

  const auto type = [&](double from) {
    for (int key = 0; key < keys; ++key) {
      probe.until(from + key * key_gap_ms);
      const KeyCode code = XKeysymToKeycode(display, key % 3 ? 'm' : 'w');
      XTestFakeKeyEvent(display, code, True, 0);
      XTestFakeKeyEvent(display, code, False, 0);
      XFlush(display);
    }
    probe.until(from + keys * key_gap_ms);
  };
  // The caret goes to the end of a line of prose, as a user who opens a book to go on writing it; in the run
  // left alone too, so that the pictures and the rows of the place it shows count in both. The keys before
  // the measure go through xdotool, which sets the modifiers up as a keyboard would. Going to a line leaves
  // it on the last row in view: the view goes to a line further on first, so that the line stands well
  // inside the view and the rows that the typing adds to it scroll nothing, in the first seconds as once
  // idle. Otherwise the first typing scrolled the view, each scroll faded the scroll bar in and, two
  // seconds later, out again, over frames of the whole window, and the typing once idle, on a line already
  // grown, did not: the keys of the first seconds were charged with frames that quiet keys did not draw.
  probe.until(start_after_ms - 700);
  const auto go_to = [](int line) {
    return "xdotool key ctrl+l sleep 0.1 type " + std::to_string(line) + " && xdotool sleep 0.1 key Return";
  };
  std::string to_line =
      line > 0 ? go_to(line + 15) + " && " + go_to(line) + " sleep 0.1 key End" : "xdotool key ctrl+End Up Up Up End";
  // With PROBE_VISUAL, the keys go to the visual editor, which the caret's place is taken to.
  if (const char* visual = std::getenv("PROBE_VISUAL"); visual && *visual) to_line += " && xdotool key ctrl+alt+v sleep 0.2";
  if (std::system(to_line.c_str()) != 0) std::fputs("xdotool failed\n", stderr);
  // With no keys, the window is measured all the same, for what the open costs in it. The keys start once
  // the caret is in place, one every 150 ms from then, never in a burst to catch up.
  const Sample before = probe.sample();
  const double from = std::max(start_after_ms, before.at);
  if (keys > 0) type(from);
  else probe.until(from + window_keys * key_gap_ms);
  const Sample typed = probe.sample();
  const double settled = probe.idle_after(typed.at, 180'000);
  const Sample quiet = probe.sample();
  // What the program spends while idle (the caret blinks), per ms, over the quiet window that ended the open.
  const Sample at_settled = probe.at(settled);
  const double idle_rate = quiet.at > at_settled.at ? (quiet.process - at_settled.process) / (quiet.at - at_settled.at) : 0;
  // Typed into, the program is idle once the follow-ups of the last key are done; left alone, once the work of
  // the open is, which on a book is long before the window of the keys ends.
  const double idle = keys > 0 ? settled : probe.quiet_since(before.at);
  // The keys are counted from the moment that the open of the pair left alone went quiet (COUNT_FROM, or this
  // open's own when it is the one left alone), or from when the work of this one ended, if later: on a loaded
  // machine the same work took longer in one open than in the other. Before it, the work of the open itself,
  // seconds of processor time over many threads, varied by more from open to open than all the keys cost;
  // after it, the two opens differ by what the keys brought, the follow-ups of those typed before it included.
  const char* count_from_text = std::getenv("PROBE_COUNT_FROM");
  const double count_from = count_from_text && *count_from_text
                                ? std::max(std::atof(count_from_text), keys > 0 ? probe.work_ended(before.at) : 0.0)
                                : std::max(idle, before.at);
  const Sample at_count = probe.at(std::max(count_from, before.at));
  int keys_before_count = 0;
  while (keys_before_count < keys && from + keys_before_count * key_gap_ms < at_count.at) ++keys_before_count;
  Sample quiet_typed = quiet, quiet_settled = quiet;
  double quiet_settle = 0;
  if (keys > 0) {
    type(quiet.at + 200);
    quiet_typed = probe.sample();
    // The letters typed once idle, with what follows them once typing pauses: the reading of the text, the
    // checks, the save and the rest, which the letters of the first seconds are measured with too. The time
    // after the typing, up to the end of the next quiet window, counts less what the program spends idle in as
    // long (the caret blinks), as the quiet window before the typing measured it.
    if (const double again = probe.idle_after(quiet_typed.at, quiet_typed.at + 180'000); again >= 0) {
      quiet_settle = again - quiet_typed.at;
      const Sample settled = probe.samples.back();
      quiet_settled = settled;
      quiet_settled.process -= idle_rate * (settled.at - quiet_typed.at);
    }
  }
  double peak = 0;
  for (const Sample& s : probe.samples) peak = std::max(peak, s.rss);
  std::string memory;
  for (double at = 0; at <= probe.samples.back().at; at += 1000) {
    const auto s = std::ranges::find_if(probe.samples, [&](const Sample& s) { return s.at >= at; });
    if (s == probe.samples.end()) break;
    memory += (memory.empty() ? "" : ",") + std::to_string(int(s->rss));
  }
  // The most that the program was resident at, as the kernel kept it: the samples can miss a short peak.
  double high_water = 0;
  {
    std::istringstream status(read_file("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
      if (line.starts_with("VmHWM:")) high_water = std::atof(line.c_str() + 6) / 1024;
  }
  const double per = keys > 0 ? keys : window_keys;
  std::printf(R"({"open_ms":%.0f,"keys":%d,"window_cpu_ms_per_key":%.1f,"window_main_cpu_ms_per_key":%.1f,)"
              R"("idle_ms":%.0f,"cpu_to_idle_ms":%.0f,"quiet_cpu_ms_per_key":%.1f,"quiet_main_cpu_ms_per_key":%.1f,)"
              R"("quiet_cpu_to_idle_ms_per_key":%.1f,"idle_cpu_ms_per_s":%.2f,"quiet_at_ms":%.0f,)"
              R"("window_main_faults_per_key":%.1f,"quiet_main_faults_per_key":%.1f,)"
              R"("count_from_ms":%.0f,"keys_before_count":%d,"cpu_first_key_to_count_ms":%.0f,"cpu_count_to_idle_ms":%.0f,)"
              R"("quiet_settle_ms":%.0f,"rss_typed_mb":%.0f,"rss_idle_mb":%.0f,"rss_end_mb":%.0f,"rss_peak_mb":%.0f,"rss_high_water_mb":%.0f,)"
              R"("rss_each_second_mb":[%s]})" "\n",
              probe.painted - start, keys, (typed.process - before.process) / per, (typed.main - before.main) / per, idle,
              quiet.process - probe.samples.front().process,
              keys > 0 ? (quiet_typed.process - quiet.process) / keys : 0.0,
              keys > 0 ? (quiet_typed.main - quiet.main) / keys : 0.0,
              keys > 0 ? (quiet_settled.process - quiet.process) / keys : 0.0, idle_rate * 1000, quiet.at,
              (typed.faults - before.faults) / per, keys > 0 ? (quiet_typed.faults - quiet.faults) / keys : 0.0,
              at_count.at, keys_before_count, at_count.process - before.process, quiet.process - at_count.process, quiet_settle, typed.rss, quiet.rss, quiet_typed.rss, peak,
              high_water, memory.c_str());
  if (const char* shot = std::getenv("PROBE_SHOT")) std::ofstream(shot, std::ios::binary).write(bytes, size);
  end_program(pid, argv[5]);
}
