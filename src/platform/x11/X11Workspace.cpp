// Running applications, their names and icons, and the workspace notifications on X11.
#include "platform/x11/X11Workspace.h"

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/x11/X11Decode.h"
#include "platform/x11/X11Session.h"

namespace nestora::x11 {

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::optional<std::string> readSmallFile(const std::string& path, std::size_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string data(limit, '\0');
    in.read(data.data(), static_cast<std::streamsize>(limit));
    data.resize(static_cast<std::size_t>(in.gcount()));
    return data;
}

struct EntryRef {
    std::string id;
    std::string name;
};

// Desktop entries of the applications folders, read once on first use.
class DesktopIndex {
  public:
    std::optional<EntryRef> find(const WmClass& cls) {
        if (!loaded_)
            load();
        for (const std::string& key : {cls.className, cls.instance}) {
            if (key.empty())
                continue;
            if (auto it = byWmClass_.find(key); it != byWmClass_.end())
                return it->second;
        }
        for (const std::string& key : {cls.className, cls.instance}) {
            if (key.empty())
                continue;
            if (auto it = byId_.find(lower(key)); it != byId_.end())
                return it->second;
        }
        return std::nullopt;
    }

  private:
    void load() {
        loaded_ = true;
        std::vector<std::string> dirs;
        const char* home = std::getenv("HOME");
        const char* dataHome = std::getenv("XDG_DATA_HOME");
        if (dataHome && *dataHome) {
            dirs.push_back(std::string(dataHome) + "/applications");
        } else if (home && *home) {
            dirs.push_back(std::string(home) + "/.local/share/applications");
        }
        const char* dataDirs = std::getenv("XDG_DATA_DIRS");
        std::stringstream list(dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share");
        for (std::string d; std::getline(list, d, ':');) {
            if (!d.empty())
                dirs.push_back(d + "/applications");
        }
        // Earlier folders win, as the lookup order of desktop entries says.
        for (const std::string& dir : dirs)
            scan(dir);
    }

    void scan(const std::string& dir) {
        DIR* d = opendir(dir.c_str());
        if (!d)
            return;
        constexpr std::size_t maxFiles = 5000;
        std::size_t count = 0;
        while (dirent* e = readdir(d)) {
            std::string file = e->d_name;
            constexpr std::string_view suffix = ".desktop";
            if (file.size() <= suffix.size() ||
                file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0) {
                continue;
            }
            if (++count > maxFiles)
                break;
            auto text = readSmallFile(dir + "/" + file, 64 * 1024);
            if (!text)
                continue;
            DesktopEntry entry = parseDesktopEntry(*text);
            if (!entry.isApplication || entry.name.empty())
                continue;
            EntryRef ref{file.substr(0, file.size() - suffix.size()), entry.name};
            if (!entry.startupWmClass.empty())
                byWmClass_.emplace(entry.startupWmClass, ref);
            byId_.emplace(lower(ref.id), ref);
            // Reverse-domain ids ("org.example.Editor") match their last component too.
            if (auto dot = ref.id.rfind('.'); dot != std::string::npos) {
                byId_.emplace(lower(ref.id.substr(dot + 1)), ref);
            }
        }
        closedir(d);
    }

    bool loaded_ = false;
    std::map<std::string, EntryRef> byWmClass_;
    std::map<std::string, EntryRef> byId_;
};

std::optional<std::string> processName(Pid pid) {
    auto comm = readSmallFile("/proc/" + std::to_string(pid) + "/comm", 256);
    if (!comm)
        return std::nullopt;
    while (!comm->empty() && (comm->back() == '\n' || comm->back() == '\0'))
        comm->pop_back();
    if (comm->empty())
        return std::nullopt;
    return repairUtf8(*comm);
}

}  // namespace

struct WorkspaceCore {
    Session* session = nullptr;
    DesktopIndex desktopIndex;
};

struct X11Workspace::Subscribers {
    int next = 0;
    std::map<int, std::pair<WorkspaceEvent::Kind, std::function<void(const WorkspaceEvent&)>>>
        handlers;
};

namespace {

class X11RunningApplication final : public RunningApplication {
  public:
    X11RunningApplication(std::weak_ptr<WorkspaceCore> core, Pid pid)
        : core_(std::move(core)), pid_(pid) {}

    Pid processIdentifier() const override { return pid_; }

    std::optional<std::string> localizedName() const override {
        auto core = core_.lock();
        if (core) {
            if (auto cls = wmClass(*core)) {
                if (auto entry = core->desktopIndex.find(*cls)) {
                    lastName_ = entry->name;
                } else if (!cls->className.empty()) {
                    lastName_ = cls->className;
                }
            }
            if (!lastName_)
                lastName_ = processName(pid_);
        }
        return lastName_;
    }

    std::optional<std::string> bundleIdentifier() const override {
        auto core = core_.lock();
        if (core) {
            if (auto cls = wmClass(*core)) {
                if (auto entry = core->desktopIndex.find(*cls)) {
                    lastBundle_ = entry->id;
                } else if (!cls->instance.empty()) {
                    lastBundle_ = cls->instance;
                }
            }
        }
        return lastBundle_;
    }

    ActivationPolicy activationPolicy() const override {
        auto core = core_.lock();
        if (!core)
            return ActivationPolicy::prohibited;
        auto windows = core->session->windowsOf(pid_);
        for (const WindowRecord* w : windows) {
            if (w->type == WindowType::normal || w->type == WindowType::dialog) {
                return ActivationPolicy::regular;
            }
        }
        if (!windows.empty())
            return ActivationPolicy::accessory;
        // This process counts as regular before its window is managed.
        return pid_ == getpid() ? ActivationPolicy::regular : ActivationPolicy::prohibited;
    }

    bool isHidden() const override {
        auto core = core_.lock();
        return core && core->session->isHidden(pid_);
    }

    bool isTerminated() const override {
        auto core = core_.lock();
        return !core || core->session->processEnded(pid_);
    }

    std::optional<Image> icon() const override {
        auto core = core_.lock();
        if (!core)
            return std::nullopt;
        for (const WindowRecord* w : core->session->windowsOf(pid_)) {
            if (auto img = core->session->icon(w->id))
                return img;
        }
        return std::nullopt;
    }

    bool hide() override {
        auto core = core_.lock();
        return core && core->session->hide(pid_);
    }

    bool unhide() override {
        auto core = core_.lock();
        return core && core->session->unhide(pid_);
    }

    bool activate() override {
        auto core = core_.lock();
        if (!core)
            return false;
        Session& s = *core->session;
        xcb_window_t target = s.lastRaised(pid_);
        if (!target) {
            for (const WindowRecord* w : s.windowsOf(pid_)) {
                if (w->type == WindowType::dock || w->type == WindowType::desktop)
                    continue;
                if (s.isOnCurrentDesktop(*w) && !s.isMinimized(*w)) {
                    target = w->id;
                    break;
                }
            }
        }
        if (!target)
            return false;
        s.activate(target);
        return true;
    }

  private:
    std::optional<WmClass> wmClass(WorkspaceCore& core) const {
        for (const WindowRecord* w : core.session->windowsOf(pid_)) {
            if (w->wmClass && (!w->wmClass->className.empty() || !w->wmClass->instance.empty())) {
                return w->wmClass;
            }
        }
        return std::nullopt;
    }

    std::weak_ptr<WorkspaceCore> core_;
    Pid pid_;
    // The last names seen, so an application still has them after its windows are gone.
    mutable std::optional<std::string> lastName_;
    mutable std::optional<std::string> lastBundle_;
};

}  // namespace

X11Workspace::X11Workspace(Session& session, MainQueue& queue)
    : session_(session),
      queue_(queue),
      core_(std::make_shared<WorkspaceCore>()),
      subscribers_(std::make_shared<Subscribers>()) {
    core_->session = &session;
}

X11Workspace::~X11Workspace() = default;

AppRef X11Workspace::appFor(Pid pid) {
    auto& ref = apps_[pid];
    if (!ref)
        ref = std::make_shared<X11RunningApplication>(core_, pid);
    return ref;
}

std::vector<AppRef> X11Workspace::runningApplications() {
    std::vector<AppRef> out;
    std::set<Pid> seen;
    std::vector<const WindowRecord*> all = session_.stacking();
    for (auto i = all.rbegin(); i != all.rend(); ++i) {
        Pid pid = (*i)->pid();
        if (pid <= 0 || !seen.insert(pid).second || session_.processEnded(pid))
            continue;
        out.push_back(appFor(pid));
    }
    if (!seen.count(getpid()))
        out.push_back(appFor(getpid()));
    return out;
}

AppRef X11Workspace::application(Pid pid) {
    if (pid <= 0 || session_.processEnded(pid))
        return nullptr;
    return appFor(pid);
}

Pid X11Workspace::currentProcessIdentifier() {
    return getpid();
}

AppRef X11Workspace::frontmostApplication() {
    const WindowRecord* w = session_.window(session_.activeWindow());
    if (!w || w->pid() <= 0)
        return nullptr;
    return appFor(w->pid());
}

bool X11Workspace::openURL(const std::string& url) {
    if (url.empty())
        return false;
    // Twice forked so the opener is never left as our zombie.
    pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        if (fork() == 0) {
            execlp("xdg-open", "xdg-open", url.c_str(), static_cast<char*>(nullptr));
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return true;
}

Subscription X11Workspace::subscribe(WorkspaceEvent::Kind kind,
                                     std::function<void(const WorkspaceEvent&)> handler) {
    int id = subscribers_->next++;
    subscribers_->handlers[id] = {kind, std::move(handler)};
    std::weak_ptr<Subscribers> weak = subscribers_;
    return Subscription([weak, id] {
        if (auto s = weak.lock())
            s->handlers.erase(id);
    });
}

void X11Workspace::post(WorkspaceEvent::Kind kind, AppRef app) {
    std::weak_ptr<Subscribers> weak = subscribers_;
    queue_.async([weak, kind, app = std::move(app)] {
        auto s = weak.lock();
        if (!s)
            return;
        std::vector<int> ids;
        for (auto& [id, entry] : s->handlers) {
            if (entry.first == kind)
                ids.push_back(id);
        }
        WorkspaceEvent event{kind, app};
        for (int id : ids) {
            // A handler may cancel others (or itself): look each one up again.
            auto it = s->handlers.find(id);
            if (it == s->handlers.end())
                continue;
            auto fn = it->second.second;
            fn(event);
        }
    });
}

void X11Workspace::applicationActivated(Pid pid) {
    post(WorkspaceEvent::Kind::applicationActivated, appFor(pid));
    if (pid == getpid())
        post(WorkspaceEvent::Kind::thisApplicationBecameActive, appFor(pid));
}

void X11Workspace::processEnded(Pid pid) {
    post(WorkspaceEvent::Kind::applicationTerminated, appFor(pid));
}

void X11Workspace::screensChanged() {
    post(WorkspaceEvent::Kind::screenParametersChanged, nullptr);
}

}  // namespace nestora::x11
