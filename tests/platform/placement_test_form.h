/*
 * Provides a widget that owns a storage and a placement component over one ini file and passes its
 * show, close and destruction on to them through a shared TFormEvents. A test shows it, closes or
 * deletes it, and then looks at the file or at the errors collected.
 */
#pragma once
// A form wired as the program's main window wires itself: its layout's outer geometry, the
// storage then the placement component, and the show, close and destroy hooks.

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <QCloseEvent>
#include <QShowEvent>
#include <QWidget>

#include "platform/form_events.h"
#include "platform/form_placement.h"
#include "platform/window_frame.h"

class PlacementTestForm : public QWidget {
public:
    // Failures are collected in `errors` as "section: message".
    PlacementTestForm(const std::string& iniFile, std::vector<std::string>* errors) {
        // Set before the components are built, so it is the geometry they find when nothing is
        // saved.
        SetOuterGeometry(this, QRect(194, 112, 574, 316));
        const auto reporter = [errors](const char* section) {
            return [errors, section](const std::exception& e) {
                errors->push_back(std::string(section) + ": " + e.what());
            };
        };
        storage_ = std::make_unique<TFormStorage>(this, events_, iniFile, "Tintorel.ini", "other",
                                                  reporter("other"));
        placement_ = std::make_unique<TFormPlacement>(this, events_, iniFile, "Tintorel.ini",
                                                      "Placement", reporter("Placement"));
    }
    // Calls the hook while the components are alive; they are destroyed after this body.
    ~PlacementTestForm() override {
        hide();
        if (events_.OnDestroy) {
            events_.OnDestroy();
        }
    }
    PlacementTestForm(const PlacementTestForm&) = delete;
    PlacementTestForm& operator=(const PlacementTestForm&) = delete;

    TFormStorage& Storage() { return *storage_; }
    TFormPlacement& Placement() { return *placement_; }

protected:
    // Only shows made by the program count, not those sent by the window system.
    void showEvent(QShowEvent* event) override {
        if (!event->spontaneous() && events_.OnShow) {
            events_.OnShow();
        }
        QWidget::showEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        // Without a handler the close is accepted.
        bool canClose = true;
        if (events_.OnCloseQuery) {
            events_.OnCloseQuery(canClose);
        }
        event->setAccepted(canClose);
    }

private:
    // Must stay above the components, which are given it on construction and destroyed before it.
    TFormEvents events_;
    std::unique_ptr<TFormStorage> storage_;
    std::unique_ptr<TFormPlacement> placement_;
};
