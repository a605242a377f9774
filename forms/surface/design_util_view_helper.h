// CDesignUtilViewHelper: the layout surface. The helper on which boxes are
// selected, moved, sized, aligned, added and deleted with the mouse and the
// keyboard, copied and pasted, and undone; the three designers, the
// run-time query screens, the run-time menu screen and the designer's
// preview derive from it. It is a persistent view helper (it loads its form
// from the textbase) and an undo list of whole-form snapshots.
//
// Positions here are view pixels of the content (the boxes' rectangles)
// unless a name says form units. The surface's files:
//   surface_selection.cpp  selection, clicks, lasso, select all, kinds
//   surface_moves.cpp      moving, committing, keys, the keyboard drag
//   surface_boxes.cpp      deleting, adding and inserting, templates
//   surface_arrange.cpp    positions, anchoring, justification, alignment
//   surface_state.cpp      lifecycle, extent, content loading, status
//   surface_undo.cpp       snapshots, undo, redo
//   surface_clipboard.cpp  copy, paste, names; make_room.cpp
//   surface_handles.cpp    the sizing handles and resizing
//   surface_properties.cpp the property vocabulary; properties_dialogs.cpp
//   surface_form_properties.cpp  units, labels, calculations, anchor list
#pragma once

#include <QByteArray>
#include <QPoint>
#include <QPointer>
#include <QRubberBand>
#include <QRect>
#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "forms/persistent_view_helper.h"
#include "forms/surface/des_handle.h"
#include "forms/surface/properties_dialog.h"
#include "forms/surface/trackers.h"
#include "forms/surface/undo.h"

class CSurfaceInput;
class QComboBox;
struct BOXCLIPBOARD;

// Surface options (saved in every undo snapshot).
enum : uint16_t {
  SURF_VALUES = 0x0001,        // the boxes show the current record's values (else their blank contents)
  SURF_MARGIN_SHOWN = 0x0002,  // the margin area is shown
  SURF_WORK_IN_MARGIN = 0x0008,
  SURF_SHIFT_IN = 0x0010,      // a pending shift of the record area into the margin view
  SURF_SHIFT_OUT = 0x0020,     // ... and out of it
};

// Helper flags of the surface.
enum : uint16_t {
  HELPER_SURFACE_ACTIVE = 0x0010,
  HELPER_FORM_CHANGED = 0x0400,  // the designers ask to save
};

// Selection kinds: the kind of properties dialog a selection needs.
enum : int {
  SELKIND_NONE = 0,
  SELKIND_FIELD = 1,
  SELKIND_QUERY = 2,
  SELKIND_TB_MENU = 3,
  SELKIND_LITERAL = 4,
  SELKIND_PICTURE = 5,
  SELKIND_SETS = 6,
  SELKIND_BUTTON = 7,
  SELKIND_MENU_SCREEN = 8,
  SELKIND_INPUT = 9,
  SELKIND_RICH_TEXT = 10,
  SELKIND_LINK_FIELD = 11,
  SELKIND_MULTIPLE = 12,
};

// A property value as a page hands it over: a number, a second number
// (colour, decimals, ...) and a text.
struct PROPVALUE {
  int32_t value = 0;
  int32_t extra = 0;
  std::string text;
};

// What the position status shows for the selection (-1: not shown).
struct POSITIONSTATUS {
  uint16_t kindNameId = 0;
  uint16_t areaNameId = 0;
  int areaLevel = 0;
  int minLines = -1;
  int maxLines = -1;
  double x = -1;
  double y = -1;
  bool operator==(const POSITIONSTATUS&) const = default;
};

class CDesignUtilViewHelper : public CPersistentViewHelper, public CUndo {
 public:
  explicit CDesignUtilViewHelper(uint32_t windowKind);
  ~CDesignUtilViewHelper() override;

  // --- The surface -----------------------------------------------------------

  uint16_t m_surfaceOptions = 0;     // SURF_*
  CBox* m_initialBox = nullptr;      // the box the form designer selects first
  bool m_screenChanged = false;      // boxes added or removed on a run-time query screen
  int TestSurfaceOption(uint16_t bits) const { return m_surfaceOptions & bits; }
  // 24 inches wide, 300 inches (at most 32000 pixels) high.
  int32_t SurfaceWidth() const;
  int32_t SurfaceHeight() const;
  // The narrowest a box's contents may become: 40 hundredths of an inch.
  int32_t BaseUnit() const;
  int32_t GetMarginShift() const { return m_marginShift; }
  int32_t GetPageShift(const CBox& box) const override;
  bool IsFormChanged() const { return (m_helperFlags & HELPER_FORM_CHANGED) != 0; }
  void MarkFormChanged() { m_helperFlags |= HELPER_FORM_CHANGED; }

  // --- Selection (surface_selection.cpp) ----------------------------------------

  const std::vector<CBox*>& Selection() const { return m_selection; }  // newest first
  size_t SelectionCount() const { return m_selection.size(); }
  bool IsSelected(const CBox* box) const;
  CBox* PrimaryBox() const { return m_primary; }
  CBox* PreviousPrimary() const { return m_previousPrimary; }
  void AddToSelection(CBox* box);
  void RemoveFromSelection(CBox* box);
  void ClearSelection();
  // The union of the selected boxes' rectangles; empty without a selection.
  RECT SelectionRect() const;
  // The click rule: how 1 a plain click, 2 Shift, 3 add without toggling.
  int CanBoxBecomeCurrent(CBox* box, int how) override;
  int OnBoxClick(uint32_t keys, int x, int y, CBox* box) override;
  // Both act on the box clicked, which becomes the selection unless it is
  // part of it: a double click opens the properties as Box Properties does.
  int OnBoxDoubleClick(CBox* box) override;
  int OnBoxContextMenu(CBox* box, int x, int y) override;
  // A press on the empty surface (content coordinates) starts a lasso.
  virtual void OnSurfaceMouseDown(QPoint at);
  // Selects the boxes the rectangle touches (none: the selection stays);
  // -1 when pending property changes cannot be applied.
  int SelectInRect(const RECT* rect);
  // Edit > Select All and its submenu (commands 32999, 33001, 33022-33025,
  // 33027, 33034, 33035, 33048, 33079; any other selects every box).
  int SelectAllOfKind(unsigned command);
  int GetSelectionKind() const;
  CBox* GetSelectionFirst() const override { return m_primary; }
  CBox* GetSelectionLast() const override { return m_previousPrimary; }
  CMoveTracker& MoveTracker() { return m_moveTracker; }

  // --- Moves (surface_moves.cpp) ------------------------------------------------

  // The form designer moves a tabular column instead.
  virtual int MoveSelectionBy(int32_t dx, int32_t dy);
  void CommitBoxChange(bool anchors, bool keep);
  void OnDesignKey(uint32_t key, uint32_t flags) override;
  void OnDesignNotify(int code) override;
  int IsKeyboardDragging() const override { return m_dragging ? 1 : 0; }
  RECT KeyboardDragRect() const { return m_dragRect; }
  // One box by a number of form units.
  int MoveBoxByX(CBox& box, int32_t dx);
  int MoveBoxByY(CBox& box, int32_t dy);

  // --- Boxes (surface_boxes.cpp) -------------------------------------------------

  int DeleteSelection();
  // A new box of the kind after the primary box; the box, or none.
  CBox* AddBox(uint16_t kind);
  // A designer's Add command: what each designer does about a new box
  // (the surface only adds it).
  virtual CBox* AddDesignBox(uint16_t kind) { return AddBox(kind); }
  // Takes `box` into the form after `after` (none: at the end of the
  // current list); the box as it stands in its list.
  CBox* InsertBox(CBox* after, CBox* anchor, std::unique_ptr<CBox> box);
  void ShiftBoxesBelow(CBox* box, int32_t distance, bool skipNext);
  CBox* FindTemplateBox(CBox* box, uint16_t type, int options) const;
  CBox* FindBoxInChain(CBox* start, uint16_t type, int options) const;
  // Makes a box just put into the form live: value, pixels, place, windows.
  virtual void PrepareNewBox(CBox& box, bool keep);
  void PlaceNewBox(CBox& box, CBox* neighbour, CBox* templ, int options);
  int AlignBoxToAreaTop(CBox& box) override;
  int RequireRecordBox();
  // The form designer's tabular columns: one inserted after a column (or
  // appended), and the columns chained again after a deletion.
  CBox* InsertTabularColumn(std::unique_ptr<CBox> box, CBox* after);
  void RechainColumns();
  // A sets box (label "Sets", one sets item) after `after` (none: at the
  // end), made current; the form counts as changed. The tab order
  // rebuilt's answer.
  int AddSetsBox(CBox* after);

  // --- Arranging (surface_arrange.cpp) --------------------------------------------

  // Modes: 1 pixels as given, 2 form units in the area; 0 keeps the value.
  int SetPosition(int xMode, int32_t x, int yMode, int32_t y);
  int SetAnchoring(uint8_t mode, CBox* anchor);
  int Justify(unsigned command);
  int CanJustify() const;
  int CanAlign(unsigned command) const;
  int AlignBoxes(unsigned command);

  // --- State and lifecycle (surface_state.cpp) -------------------------------------

  int RecalcExtent();
  int OnBoxesChanged() override;
  void LoadBoxContent(CBox& box);
  // The menu-screen designer adds the selected box's target.
  virtual void UpdatePositionStatus();
  const POSITIONSTATUS& PositionStatus() const { return m_positionStatus; }
  void ActivateSurface();
  void DeactivateSurface();
  void ResetSurfaceState();
  // A designer starts on its window (the document's Design commands) and
  // ends with it: the surface is activated and deactivated; the designers
  // add what they keep.
  virtual void StartDesign() { ActivateSurface(); }
  virtual void EndDesign() { DeactivateSurface(); }
  void ToggleBoundaries();
  // Edit > Go to Box: the message (error icon) when the current list has no
  // live box, else the Go to Box dialog (go_to_box_dlg.cpp); 1 when a box
  // was chosen and activated.
  int GoToBox(uint16_t messageId);
  int ApplyBackgroundDefaults();
  void OnActivate(bool activating) override;
  void ResetForm() override;
  void ResetExtent() override;
  int GetDesignHitInfo(uint16_t area, int32_t& dx, int32_t& dy) const override;
  void ClearDesignHitFlags() override;
  void UpdateScrollSizes(int width, int height) override;
  int GetObjectKind() const override { return OBJ_FORM; }
  int IsDesignSurface() const override { return 1; }
  int IsInteractive() const override { return 1; }
  void Invalidate(bool updateNow) override;
  void OnDesignRefresh(int value) override { m_designRefresh = static_cast<uint8_t>(value); }
  int32_t GetAreaOriginX(uint16_t area) const override { return AreaOriginX(area, false); }
  int32_t GetAreaOriginY(uint16_t area) const override { return AreaOriginY(area, false); }
  int32_t AreaOriginX(uint16_t area, bool always) const;
  int32_t AreaOriginY(uint16_t area, bool always) const;
  // The live box nearest above the rectangle that overlaps it horizontally;
  // a box reaching into it wins at once and moves the rectangle below it.
  CBox* FindBoxAbove(RECT& rect) const;

  // --- Content items ---------------------------------------------------------------

  // Writes an item: with `replace` over `item`, else appended; -1 for an
  // item type it cannot take.
  int SetContentItem(CBox& box, FBOXITEM* item, const FBOXITEM& from, bool replace, const std::string& text);
  int RemoveContentItem(CBox& box, const FBOXITEM* item);
  int MoveContentItem(CBox& box, const FBOXITEM* item, bool down);

  // --- Undo (surface_undo.cpp) --------------------------------------------------------

  int Undo();
  int Redo();
  int CanUndo() const { return UndoCount() > 1 ? 1 : 0; }
  int CanRedo() const { return RedoCount() > 0 ? 1 : 0; }
  virtual void RefitAllBoxes();

  // --- The box clipboard (surface_clipboard.cpp, make_room.cpp) ----------------------

  // The box a paste makes for a record: none on the surface itself; each
  // designer makes the kinds it accepts.
  virtual std::unique_ptr<CBox> CreateClipboardBox(int32_t sourceKind, uint16_t kind, uint16_t area);
  // The designers' rules for it, by this window's kind: the form designer
  // takes field kinds only from another form designer, script boxes unless
  // the document forbids them; the query-screen designer field kinds from
  // either designer; the menu-screen designer field boxes only from another
  // menu-screen designer; text and picture boxes always.
  std::unique_ptr<CBox> CreateDesignerClipboardBox(int32_t sourceKind, uint16_t kind);
  // The stream of the selection, and the boxes made from a stream (linked
  // in stream order, not yet in a list; empty when the stream is refused).
  std::vector<uint8_t> SerializeSelection() const;
  std::vector<std::unique_ptr<CBox>> LoadSelection(const BOXCLIPBOARD& clip);
  int CopySelection();
  int CanPaste() const;
  // Pastes at the point (content coordinates) or below the primary box;
  // 1 when boxes were pasted.
  int PasteSelection(const QPoint* point);
  int PasteStream(std::span<const uint8_t> bytes, const QPoint* point);
  void MakeBoxNameUnique(CBox& box);
  // Pushes the boxes below the band down; dy grows by the push.
  int MakeRoom(RECT rect, int32_t gap, int32_t dx, int32_t& dy);

  // --- Handles (surface_handles.cpp) ----------------------------------------------------

  void AttachHandles(CBox* box);
  void ShowHandles(bool show, CBox* box);
  int CreateHandles();
  void DestroyHandles();
  int PositionHandles(CBox* box);
  CDesHandle& Handle(uint8_t position) { return *m_handles[position]; }
  // A press on a handle (content coordinates): 1 when the surface took it.
  int OnHandleMouseDown(CBox* box, uint8_t position, QPoint at);
  // The grid dialog's OK.
  void ApplyGrid(uint16_t horizontal, uint16_t vertical);

  // --- Properties (surface_properties.cpp, properties_dialogs.cpp) -------------------------

  int SetProperty(int id, const PROPVALUE& value, int item = -1);
  int SetItemProperty(int id, const PROPVALUE& value, FBOXITEM* item);
  int IsPropertyUniform(int id) const;
  void ApplyBoxPropertyChange(CBox& box, int id);
  int OpenPropertiesDialog(int kind);
  int ClosePropertiesDialog();
  int RetargetPropertiesDialog(bool focus);
  void DestroyPropertiesDialogs();
  int HasPendingProperties() const;
  // The dialog says its page holds changes not yet applied (or none).
  void SetPendingProperties(bool pending) { m_pendingProperties = pending; }
  // Settles the open dialog's changes (asking 16804 unless told not to):
  // 1 when the caller may go on, 0 when the dialog keeps its edits.
  int ApplyPendingProperties(bool noQuestion);
  void AfterPropertiesApplied();
  int ShowPropertiesForSelection();
  int ShownPropertiesKind() const { return m_shownKind; }
  CDesignerDlg* CurrentPropertiesDialog() const;
  // The page templates the kind's dialog is made with in this window.
  PROPERTYPAGES PropertyPages(int kind) const;

  // --- Form-wide properties (surface_form_properties.cpp) -------------------------------

  int ApplyFormProperty(int id);
  // Reading gives the combo indexes (units - 1); storing changes units,
  // keeping every length's size on the screen.
  int ExchangeUnits(int& horizontalIndex, int& verticalIndex, bool store);
  int MakeQueryBoxLabel(CBox* box);
  int32_t GetDefaultLabelWidth(int id) const;
  int AddCalculation(const std::string& expression, int& number, size_t itemCount);
  void FillAnchorBoxCombo(QComboBox& combo, CBox* box, CBox* anchor) const;

 protected:
  void Serialize(QByteArray& snapshot, bool storing) override;
  CBoxList* ListOf(const CBox* box) const;
  // The deleted box's dependants take over its anchoring.
  void HandOverAnchors(CBox& deleted);
  std::vector<CBox*> LiveBoxes(uint8_t code) const;

 private:
  // Moves by the mouse: tracks the selection's rectangle from a click.
  void TrackSelectionMove(QPoint start);
  void StepKeyboardDrag(uint32_t key, int32_t step);
  void EndKeyboardDrag(bool move);
  int32_t GridPixelsX() const;
  int32_t GridPixelsY(const CBox* box) const;
  // Whether a box's top offset may not be negative (floating or anchored
  // to the form).
  static bool TopMustStayPositive(const CBox& box);
  void RefreshAfterGeometry();
  void RemapFonts(CBox& box, const class CFormFontChain& pasted);
  void LinkPastedBoxes(std::vector<std::unique_ptr<CBox>>& made, const QPoint* point);
  void FloatMenuBoxes(const std::vector<CBox*>& boxes);
  // The boxes of the current list by name (folded for case), and a name
  // made unique among them, the counts kept up to date.
  using NAMECOUNTS = std::unordered_map<std::string, int>;
  NAMECOUNTS CountNames() const;
  void MakeBoxNameUnique(CBox& box, NAMECOUNTS& names);
  void ApplyItemProperty(CBox& box, FBOXITEM& item, int id, const PROPVALUE& value, bool allItems);
  bool ApplyBoxProperty(CBox& box, int id, const PROPVALUE& value);
  void ConvertUnitsOfForm(int id, bool toPixels);
  void EnsureInput();
  void ResizeWithHandle(CBox& box, uint8_t position, QRect to);
  void DropInput();

  std::vector<CBox*> m_selection;
  CBox* m_primary = nullptr;
  CBox* m_previousPrimary = nullptr;
  std::array<std::unique_ptr<CDesHandle>, 3> m_handles;
  CMoveTracker m_moveTracker;
  CLassoTracker m_lassoTracker;
  CResizeWidthTracker m_resizeTracker;
  QPointer<CSurfaceInput> m_input;     // takes presses on the empty surface and paints outlines

  // Properties dialogs: one per selection kind.
  std::array<std::unique_ptr<CDesignerDlg>, 13> m_dialogs;
  int m_shownKind = SELKIND_NONE;
  bool m_pendingProperties = false;

  // The keyboard drag.
  bool m_dragging = false;
  int32_t m_dragDx = 0;
  int32_t m_dragDy = 0;
  RECT m_dragRect;
  RECT m_dragOrigin;
  QPointer<QRubberBand> m_dragBand;     // the keyboard drag's rectangle

  int32_t m_marginShift = 0;
  uint8_t m_designRefresh = 0;
  POSITIONSTATUS m_positionStatus;
};
