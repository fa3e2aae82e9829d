#pragma once

#include <QWidget>

namespace tarvintel_ui::pages {

// When a page builds its widgets: at once (a page standing alone), or the
// first time it is shown (the shell's pages, of which only one is on screen
// at start).
enum class PageBuild { Now, OnFirstShow };

// A page whose widgets may wait for its first show. The page itself, its
// state and whatever it starts at creation exist from the constructor on;
// only build() waits. Until then the page's refresh functions find no
// widgets and leave the drawing to build(), which shows the state of that
// moment.
class DeferredPage : public QWidget {
    Q_OBJECT
public:
    bool built() const { return built_; }
    // Builds the widgets now when they are still waiting.
    void ensure_built();
    void setVisible(bool visible) override;

protected:
    DeferredPage(PageBuild when, QWidget* parent);
    // The last step of the derived constructor: builds at once or arms the
    // first show.
    void build_when_due();
    // Creates the widgets, wires them and draws the current state.
    virtual void build() = 0;

private:
    PageBuild when_;
    bool built_ = false;
};

}  // namespace tarvintel_ui::pages
