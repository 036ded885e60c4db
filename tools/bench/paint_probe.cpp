// Times what a user sees on an X display, for the speed benchmark (scripts/bench.sh):
//
//   paint_probe start CMD [ARG...]
//       starts CMD and prints "window MS" when its first top-level window is mapped and
//       "painted MS" when the screen last changed before standing still for 1.5 s; then ends
//       CMD and prints its process id nowhere (it is gone).
//   paint_probe click X Y W H [RRGGBB]
//       finds the first link-coloured pixel (blue text, or the colour given) in the screen
//       rectangle X,Y,W,H, clicks
//       it through the XTest extension and prints "painted MS": the time from the click to the
//       last change of that rectangle before it stood still for 1.5 s ("none" when nothing
//       changed, "nolink" when no link was found).
//
// The screen is grabbed about every 6.5 ms (shared memory images).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kGrabEvery = std::chrono::microseconds(6500);
constexpr auto kStill = std::chrono::milliseconds(1500);
constexpr auto kGiveUp = std::chrono::seconds(20);
constexpr auto kPointerStays = std::chrono::milliseconds(250);

double MsSince(Clock::time_point t0, Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(t - t0).count();
}

class Grabber {
 public:
  Grabber(Display* d, int x, int y, int w, int h) : d_(d), x_(x), y_(y), w_(w), h_(h) {
    const int screen = DefaultScreen(d);
    image_ = XShmCreateImage(d, DefaultVisual(d, screen), DefaultDepth(d, screen), ZPixmap,
                             nullptr, &shm_, w, h);
    shm_.shmid = shmget(IPC_PRIVATE, image_->bytes_per_line * image_->height, IPC_CREAT | 0600);
    shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
    shm_.readOnly = False;
    XShmAttach(d, &shm_);
    shmctl(shm_.shmid, IPC_RMID, nullptr);
  }
  ~Grabber() {
    XShmDetach(d_, &shm_);
    XDestroyImage(image_);
    shmdt(shm_.shmaddr);
  }
  // The rectangle's pixels now.
  std::string Grab() {
    XShmGetImage(d_, DefaultRootWindow(d_), image_, x_, y_, AllPlanes);
    return std::string(image_->data, image_->bytes_per_line * image_->height);
  }
  unsigned long Pixel(int x, int y) const { return XGetPixel(image_, x, y); }

 private:
  Display* d_;
  int x_, y_, w_, h_;
  XImage* image_ = nullptr;
  XShmSegmentInfo shm_{};
};

// Grabs until the rectangle has stood still for kStill; the time of its last change after t0,
// or a negative number when it never changed.
double LastChange(Grabber& g, std::string before, Clock::time_point t0,
                  const std::function<void()>& after_click = {}) {
  Clock::time_point last_change{};
  bool changed = false;
  bool moved = !after_click;
  Clock::time_point now = Clock::now();
  while (now - t0 < kGiveUp) {
    if (!moved && now - t0 > kPointerStays) {
      after_click();
      moved = true;
    }
    std::string frame = g.Grab();
    now = Clock::now();
    if (frame != before) {
      last_change = now;
      changed = true;
      before.swap(frame);
    } else if (changed ? now - last_change > kStill : now - t0 > kStill * 2) {
      break;
    }
    std::this_thread::sleep_for(kGrabEvery);
  }
  return changed ? MsSince(t0, last_change) : -1;
}

std::set<Window> TopWindows(Display* d) {
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  std::set<Window> out;
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) {
    for (unsigned i = 0; i < n; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable &&
          a.width > 100 && a.height > 100) {
        out.insert(children[i]);
      }
    }
    XFree(children);
  }
  return out;
}

int Start(Display* d, char** argv) {
  const std::set<Window> before = TopWindows(d);
  const int screen = DefaultScreen(d);
  Grabber g(d, 0, 0, DisplayWidth(d, screen), DisplayHeight(d, screen));
  const std::string first = g.Grab();
  const Clock::time_point t0 = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    execvp(argv[0], argv);
    _exit(127);
  }
  double window_ms = -1;
  while (Clock::now() - t0 < kGiveUp) {
    for (Window w : TopWindows(d)) {
      if (!before.count(w)) window_ms = MsSince(t0, Clock::now());
    }
    if (window_ms >= 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const double painted = LastChange(g, first, t0);
  std::printf("window %.0f\npainted %.0f\n", window_ms, painted);
  kill(-child, SIGTERM);
  waitpid(child, nullptr, 0);
  return window_ms >= 0 ? 0 : 1;
}

// A link is blue text (blue clearly above red and green), or text of the colour given.
bool LinkColour(unsigned long p, long want) {
  const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
  if (want < 0) return b > 120 && b > r + 60 && b > g + 30;
  const int wr = (want >> 16) & 0xff, wg = (want >> 8) & 0xff, wb = want & 0xff;
  return std::abs(r - wr) + std::abs(g - wg) + std::abs(b - wb) < 40;
}

int Click(Display* d, int x, int y, int w, int h, long want) {
  Grabber g(d, x, y, w, h);
  const std::string before = g.Grab();
  int at_x = -1, at_y = -1;
  for (int row = 0; row < h && at_x < 0; ++row) {
    for (int col = 0; col < w; ++col) {
      if (LinkColour(g.Pixel(col, row), want)) {
        at_x = col + 3;
        at_y = row + 2;
        break;
      }
    }
  }
  if (at_x < 0) {
    std::printf("nolink\n");
    return 1;
  }
  XTestFakeMotionEvent(d, -1, x + at_x, y + at_y, CurrentTime);
  XSync(d, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::string still = g.Grab();  // the pointer over a link may change the page
  const Clock::time_point t0 = Clock::now();
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  XTestFakeButtonEvent(d, 1, False, CurrentTime);
  XSync(d, False);
  // The pointer goes out of the way once the click has been taken, before a tooltip over the
  // link could show (that would count as painting).
  const double ms = LastChange(g, still, t0, [&] {
    XTestFakeMotionEvent(d, -1, x + w + 5, y + h + 5, CurrentTime);
    XSync(d, False);
  });
  if (ms < 0) {
    std::printf("none\n");
    return 1;
  }
  std::printf("painted %.1f\n", ms);
  (void)before;
  return 0;
}

}  // namespace

// Windows come and go while they are looked at: an error about one that has gone is no fault.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

int main(int argc, char** argv) {
  XSetErrorHandler(IgnoreError);
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "paint_probe: no X display\n");
    return 2;
  }
  int rc = 2;
  if (argc >= 3 && std::strcmp(argv[1], "start") == 0) {
    rc = Start(d, argv + 2);
  } else if ((argc == 6 || argc == 7) && std::strcmp(argv[1], "click") == 0) {
    const long want = argc == 7 ? std::strtol(argv[6], nullptr, 16) : -1;
    rc = Click(d, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
               want);
  } else {
    std::fprintf(stderr, "usage: paint_probe start CMD [ARG...] | paint_probe click X Y W H [RRGGBB]\n");
  }
  XCloseDisplay(d);
  return rc;
}
