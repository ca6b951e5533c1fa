// Measures the program's visual editor from outside, by watching the framebuffer of an Xvfb started with
// -fbdir. usage: visual_probe FRAMEBUFFER X Y LINE[+BACK] COMMAND...
// Clicks at X, Y in the source editor, goes to LINE (0 for where the click left the caret), to its end and
// BACK characters back (one when not given), switches to the visual editor with the button at VISUAL_AT and
// types there, KEY_GAP milliseconds after each key has shown. Prints one JSON object. PROBE_KEYS="Tab shift+Tab"
// types those keys (X keysym names, with shift+ or ctrl+ before one held with it) in turn in place of letters.
// PROBE_BEFORE="key braceleft Delete" has xdotool do that at the place first, before the switch and unmeasured
// (here a brace typed, its closing one taken away). A key counts as
// shown once more pixels changed than a caret blink changes.
// PROBE_TRACE=DIR records the typing with perf in DIR/perf.data, on every processor, since a thread's switch
// to the processor is recorded only with the task it follows (PROBE_EVENTS: perf's events, the switches and
// wake-ups unless given), and writes the program's process, the probe's and the X server's
// (PROBE_SERVER) processes, and each key's press and show on the monotonic clock to DIR/keys, for
// scripts/outside/key_windows.py.
#include <X11/Xlib.h>
#include <X11/XWDFile.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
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
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "probe.h"

using namespace probe;

// The processor time of the program's main thread alone, whose id is the process's: the whole process's
// time also holds the workers and the pictures' rasterising, which follow how many previews TeX finished.
static double main_thread_ms(pid_t pid) {
  const std::string stat = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/schedstat";
  double nanoseconds = 0;
  std::ifstream(stat) >> nanoseconds;
  return nanoseconds / 1e6;
}

// Starts perf, and returns once it records.
static pid_t record(const std::string& folder) {
  const char* events = std::getenv("PROBE_EVENTS");
  const std::string command = "exec perf record -q -a -k CLOCK_MONOTONIC " +
                              std::string(events ? events : "-e sched:sched_switch -e sched:sched_wakeup") + " -o " +
                              folder + "/perf.data >/dev/null 2>&1";
  const pid_t recorder = fork();
  if (recorder == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  sleep(2);
  return recorder;
}

int main(int argc, char** argv) {
  if (argc < 6) return std::fputs("usage: visual_probe FRAMEBUFFER X Y LINE[+BACK] COMMAND...\n", stderr), 2;
  const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
  const std::string place = argv[4];
  const std::string line = place.substr(0, place.find('+'));
  const int back = place.find('+') == std::string::npos ? 1 : std::atoi(place.c_str() + place.find('+') + 1);
  const auto framebuffer = probe::map_framebuffer(argv[1]);
  Display* display = XOpenDisplay(nullptr);
  if (!framebuffer || !display) return std::fputs("no framebuffer or display\n", stderr), 2;
  const auto [bytes, size, width, height, pixels] = *framebuffer;
  Band screen{pixels, width * height}, editor{pixels + width * 85, width * (height - 140)};

  screen.mark();
  const double start = now_ms();
  const pid_t pid = launch(argv + 5);

  // Open: the last large repaint before the program has been still, on screen and on the processor, for 3 s.
  double painted = 0, active = start, used = 0;
  while (now_ms() - start < 120'000 && (painted == 0 || now_ms() - active < 3000)) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return std::fputs("the program ended\n", stderr), 1;
    if (screen.changed(20'001) > 20'000) screen.mark(), active = painted = now_ms();
    if (const double cpu = cpu_ms(pid); cpu - used > 100) used = cpu, active = now_ms();
    usleep(5000);
  }
  const double open_cpu = cpu_ms(pid);

  XTestFakeMotionEvent(display, -1, x, y, 0);
  XTestFakeButtonEvent(display, 1, True, 0);
  XTestFakeButtonEvent(display, 1, False, 0);
  XSync(display, False);
  sleep(2);
  // The keys before the measure go through xdotool, which sets the modifiers up as a keyboard would.
  const auto keys = [](const std::string& names) {
    if (std::system(("xdotool " + names).c_str()) != 0) std::fputs("xdotool failed\n", stderr);
    usleep(300'000);
  };
  if (line != "0") {
    keys("key ctrl+l");
    keys("type " + std::to_string(std::atoi(line.c_str()) + 1));
    keys("key Return");
    // From the start of the next line, back over the line feed and BACK characters.
    std::string lefts = "key Home Left";
    for (int n = 0; n < back; ++n) lefts += " Left";
    keys(lefts);
  }
  // PROBE_BEFORE is what xdotool does there first, unmeasured, as a brace typed and left open.
  if (const char* before = std::getenv("PROBE_BEFORE")) keys(before);
  // The Visual button of the title bar: Ctrl+Alt+V does nothing once the Go to line field has closed.
  // VISUAL_AT=none stays in the source editor.
  const char* button = std::getenv("VISUAL_AT");
  if (!button || std::string(button) != "none") keys(std::string("mousemove ") + (button ? button : "1101 52") + " click 1");
  sleep(3);
  XTestFakeMotionEvent(display, -1, width - 2, height - 2, 0);
  XSync(display, False);
  sleep(1);

  const std::string text = "mwwmwmmwmwwmwmmwwmwmmwmwwmwmmwwmwmmwwmwm";
  // The pause after each key has shown, 150 ms unless KEY_GAP says how many milliseconds: work that the
  // program starts after a pause in typing lands on the next key only with a gap near that pause.
  const char* gap = std::getenv("KEY_GAP");
  const useconds_t pause = (gap ? std::atoi(gap) : 150) * 1000;
  std::vector<double> latency;
  const char* trace = std::getenv("PROBE_TRACE");
  const pid_t recorder = trace ? record(trace) : 0;
  std::vector<std::pair<double, double>> shown;
  const double typing_from = cpu_ms(pid), main_from = main_thread_ms(pid);
  // Each key as the keycodes to press in turn, the held ones first, and release in the reverse order.
  std::vector<std::vector<KeyCode>> presses;
  if (const char* names = std::getenv("PROBE_KEYS")) {
    std::vector<std::vector<KeyCode>> cycle;
    std::istringstream words(names);
    for (std::string word; words >> word;) {
      std::vector<KeyCode>& codes = cycle.emplace_back();
      for (std::size_t plus; (plus = word.find('+')) != std::string::npos; word.erase(0, plus + 1)) {
        const std::string held = word.substr(0, plus);
        codes.push_back(XKeysymToKeycode(display, held == "shift" ? XK_Shift_L : XK_Control_L));
      }
      codes.push_back(XKeysymToKeycode(display, XStringToKeysym(word.c_str())));
    }
    for (std::size_t n = 0; !cycle.empty() && n < text.size(); ++n) presses.push_back(cycle[n % cycle.size()]);
  } else {
    for (const char letter : text) presses.push_back({XKeysymToKeycode(display, static_cast<KeySym>(letter))});
  }
  for (const auto& codes : presses) {
    editor.mark();
    const double pressed = now_ms();
    for (const KeyCode code : codes) XTestFakeKeyEvent(display, code, True, 0);
    for (auto code = codes.rbegin(); code != codes.rend(); ++code) XTestFakeKeyEvent(display, *code, False, 0);
    XFlush(display);
    while (!editor.shows(45, 5, width) && now_ms() - pressed < 1000) usleep(100);
    latency.push_back(now_ms() - pressed);
    shown.emplace_back(pressed, now_ms());
    usleep(pause);
  }
  const double typing_cpu = (cpu_ms(pid) - typing_from) / presses.size();
  const double main_cpu = (main_thread_ms(pid) - main_from) / presses.size();
  if (recorder) {
    kill(recorder, SIGINT);
    waitpid(recorder, nullptr, 0);
    std::ofstream keys(std::string(trace) + "/keys");
    const char* server = std::getenv("PROBE_SERVER");
    keys << "program " << pid << "\nprobe " << getpid() << "\nserver " << (server ? server : "0") << '\n' << std::fixed;
    for (const auto& [pressed, at] : shown) keys << pressed << ' ' << at << '\n';
  }
  std::ranges::sort(latency);
  if (const char* shot = std::getenv("PROBE_SHOT")) std::ofstream(shot, std::ios::binary).write(bytes, size);

  std::printf(R"({"open_ms":%.0f,"open_cpu_ms":%.0f,"key_p50_ms":%.1f,"key_p95_ms":%.1f,"key_cpu_ms":%.1f,"main_cpu_ms":%.1f,"rss_mb":%.0f})" "\n",
              painted - start, open_cpu, latency[latency.size() / 2], latency[latency.size() * 95 / 100], typing_cpu, main_cpu, resident_mb(pid));
  end_program(pid, argv[5]);
}
