#!/usr/bin/env python3
"""Independent check of a saved FDM strategy document or generic FDM database.

Usage: check_strategy_document.py FILE ROOT KIND UNITS [PATH=TEXT ...]
  KIND  strategy (ROOT holds one strategy), record (ROOT holds one element that
        holds the strategy) or database (named-profile groups)
  UNITS internal, mm or inch (the form of distances)
  PATH=TEXT  the text of the first element at PATH (tags joined by '/', below
             the root) must equal TEXT.
Checks with xml.etree only: the root is Trev:ROOT with xmlns:Trev="urn:Trevalis",
every group holds its children in the order of the format's tables, and every
value has the text form of its kind. Prints a summary; exits 1 on the first
mismatch with a message.
"""
import re
import sys
import xml.etree.ElementTree as ET

NS = "urn:Trevalis"

EXTRUSION = [("Speed", "number"), ("ExtrusionFactor", "number"), ("ZOffset", "distance"),
             ("NozzleIndex", "integer")]
NOZZLE = [("DiameterFilament", "number"), ("DiameterNozzle", "number"), ("Temperature", "number"),
          ("Hopping", "group"), ("Retraction", "group")]
SURFACE = [("NumLayers", "count"), ("Offset", "number"), ("LineDistance", "number"), ("Angle", "number"),
           ("AngleIncrement", "number"), ("Extrusion", "group")]
RAFT_INSTANCE = [("Extension", "distance"), ("Thickness", "distance"), ("LineDistance", "distance"),
                 ("LineAngle", "number"), ("Extrusion", "group")]
GCODE = [("UseCustomHeader", "flag"), ("CustomHeader", "lines"), ("UseCustomFooter", "flag"),
         ("CustomFooter", "lines"), ("UsePreLayerCommands", "flag"), ("PreLayerCommandsGroup", "layers"),
         ("UseToolSwitchCommands", "flag"), ("ToolSwitchCommands", "tools")]
for direction in ("From", "To"):
    for n in (1, 2, 3):
        GCODE += [("UseCustomToolSwitch%s%d" % (direction, n), "flag"),
                  ("CustomToolSwitch%s%d" % (direction, n), "lines")]

GROUPS = {
    "GeneralFDM": [("GCode", "group")],
    "GCode": GCODE,
    "Layer": [("LayerNumber", "count"), ("Commands", "lines")],
    "Tool": [("ToolNumber", "count"), ("PreLayerCommandsGroup", "layers")],
    "ProcessAndMaterial": [("Material", "group"), ("Process", "group")],
    "Material": [("TemperatureBed", "number"), ("Nozzle1", "group"), ("Nozzle2", "group"), ("Nozzle3", "group")],
    "Nozzle1": NOZZLE, "Nozzle2": NOZZLE, "Nozzle3": NOZZLE,
    "Hopping": [("Enabled", "flag"), ("Treshold", "distance"), ("Value", "distance"), ("Speed", "number")],
    "Retraction": [("Enabled", "flag"), ("Value", "distance"), ("Speed", "number"), ("Treshold", "distance")],
    "Extrusion": EXTRUSION, "ExtrusionVolume": EXTRUSION, "ExtrusionPerimeter": EXTRUSION,
    "Process": [("WaitForBedTemperature", "flag"), ("WaitForNozzleTemperature", "flag"), ("SpeedJump", "number"),
                ("ReduceNozzleSwitches", "flag"), ("AuxiliaryStructure", "group"), ("FirstLayers", "group"),
                ("LayerPrintingTime", "group"), ("MoveInsideContour", "group")],
    "AuxiliaryStructure": [("Enabled", "flag"), ("Size", "distance"), ("NumContours", "count"),
                           ("ReduceMoves", "flag")],
    "FirstLayers": [("NumLayers", "count"), ("Percentage", "number"), ("Extrusion", "group")],
    "LayerPrintingTime": [("MinimalLayerPrintingTime", "number"), ("MinimalSpeed", "number"),
                          ("MinimalLayerPrintingTimeWait", "flag")],
    "MoveInsideContour": [("Enabled", "flag")],
    "Resolution": [("ResolutionZ", "distance"), ("WireWidthDefault", "distance"), ("BorderAccuracy", "group")],
    "BorderAccuracy": [("BorderReductionEnabled", "flag"), ("BorderReductionAccuracy", "distance"),
                       ("OffsetAccuracy", "distance")],
    "ToolpathPart": [("Perimeter", "group"), ("Down", "group"), ("Volume", "group"), ("Up", "group"),
                     ("Order", "group"), ("VectorFilter", "group"), ("ContourOverlap", "group"),
                     ("ContourStartPointRelocation", "group")],
    "Perimeter": [("Compensation", "number"), ("NumBorders", "count"), ("Offset", "number"),
                  ("ThinWall", "group"), ("Extrusion", "group")],
    "ThinWall": [("Enabled", "flag"), ("FactorF", "number"), ("DoubleThinWalls", "flag")],
    "Down": SURFACE, "Up": SURFACE,
    "Volume": [("Type", "volume"), ("Offset", "number"), ("LineDistance", "number"), ("Angle", "number"),
               ("AngleIncrement", "number"), ("Extrusion", "group")],
    "Order": [("InfillFirst", "flag"), ("InnerContourFirst", "flag")],
    "VectorFilter": [("Treshold", "distance")],
    "ContourOverlap": [("Value", "distance")],
    "ContourStartPointRelocation": [("Mode", "mode")],
    "SupportRaft": [("Support", "group"), ("AdhesionStrategy", "adhesion"), ("Brim", "group"), ("Raft", "group"),
                    ("Skirt", "group")],
    "Support": [("Enabled", "flag"), ("AngleTreshold", "number"), ("DistanceToPart", "distance"),
                ("XYExtension", "distance"), ("LineDistance", "distance"), ("Offset", "number"),
                ("LineAngle", "number"), ("AddBorder", "flag"), ("DraftAngle", "number"),
                ("SmallAreaThreshold", "number"), ("ExtrusionVolume", "group"), ("ExtrusionPerimeter", "group"),
                ("Roof", "group")],
    "Roof": [("Enabled", "flag"), ("Gap", "distance"), ("NumLayers", "count"), ("LineDistance", "distance"),
             ("Extrusion", "group")],
    "Raft": [("Base", "group"), ("NumFollowing", "count"), ("Following", "group"),
             ("FinalRaftLayerTemperature", "number"), ("ExtraToPart", "distance")],
    "Base": RAFT_INSTANCE, "Following": RAFT_INSTANCE,
    "Brim": [("Contours", "count"), ("Extrusion", "group")],
    "Skirt": [("Enabled", "flag"), ("Extension", "distance"), ("Extrusion", "group")],
}
STRATEGY = [("GeneralFDM", "group"), ("ProcessAndMaterial", "group"), ("Resolution", "group"),
            ("ToolpathPart", "group"), ("SupportRaft", "group")]
DISTANCE_FORMS = {"internal": r"-?\d+", "mm": r"-?\d+\.\d{4}", "inch": r"-?\d+\.\d{5}"}
NAMES = {"volume": {"Infill", "Stripe", "StripeHexagons", "StripeSquares", "StripeBricks", ""},
         "mode": {"None", "SharpestAngle", "RepeatAfter", "Metal", "Random", ""},
         "adhesion": {"None", "Raft", "Brim", ""}}


class Checker:
    def __init__(self, units):
        self.forms = {"flag": r"true|false", "count": r"\d+", "integer": r"-?\d+", "number": r"-?\d+\.\d{4}",
                      "distance": DISTANCE_FORMS[units]}
        self.elements = 0

    def fail(self, where, message):
        print("FAIL %s: %s" % (where, message))
        sys.exit(1)

    def text_of(self, element, where):
        if len(element):
            self.fail(where, "a value element has children")
        return element.text or ""

    def check_children(self, element, where, table):
        names = [child.tag for child in element]
        expected = [name for name, _ in table]
        if names != expected:
            self.fail(where, "children %s, expected %s" % (names, expected))
        for child, (name, kind) in zip(element, table):
            self.check(child, where + "/" + name, kind)

    def check(self, element, where, kind):
        self.elements += 1
        if kind == "group":
            self.check_children(element, where, GROUPS[element.tag])
        elif kind in ("lines", "layers", "tools"):
            item, table = {"lines": ("Line", None), "layers": ("Layer", GROUPS["Layer"]),
                           "tools": ("Tool", GROUPS["Tool"])}[kind]
            for child in element:
                if child.tag != item:
                    self.fail(where, "list item %s, expected %s" % (child.tag, item))
                self.elements += 1
                if table is None:
                    self.text_of(child, where + "/" + item)
                else:
                    self.check_children(child, where + "/" + item, table)
        elif kind in NAMES:
            text = self.text_of(element, where)
            if text not in NAMES[kind]:
                self.fail(where, "name %r is not one of the enumeration" % text)
        else:
            text = self.text_of(element, where)
            if not re.fullmatch(self.forms[kind], text):
                self.fail(where, "%s text %r has the wrong form" % (kind, text))

    def check_profiles(self, element, where, table):
        children = list(element)
        if not children or children[0].tag != "Default":
            self.fail(where, "the first child is not Default")
        self.elements += 1
        self.check_children(children[0], where + "/Default", table)
        names = []
        for child in children[1:]:
            if child.tag != "Profile":
                self.fail(where, "profile element %s" % child.tag)
            for flag in ("ReadOnly", "CanBeDeleted"):
                if child.get(flag) not in ("true ", "false "):
                    self.fail(where, "attribute %s=%r" % (flag, child.get(flag)))
            names.append(child.get("Name"))
            self.elements += 1
            self.check_children(child, where + "/Profile", table)
        if names != sorted(names, key=lambda n: n.encode()):
            self.fail(where, "profiles not in name order: %s" % names)
        return len(names)


def main():
    path, root_name, kind, units = sys.argv[1:5]
    expectations = [a.split("=", 1) for a in sys.argv[5:]]
    namespaces = []
    root = None
    for event, item in ET.iterparse(path, events=("start-ns", "start")):
        if event == "start-ns":
            namespaces.append(item)
        elif root is None:
            root = item
    if root.tag != "{%s}%s" % (NS, root_name):
        print("FAIL root: %s" % root.tag)
        return 1
    if ("Trev", NS) not in namespaces:
        print("FAIL root: prefix Trev is not bound to %s: %s" % (NS, namespaces))
        return 1
    checker = Checker(units)
    profiles = 0
    if kind == "strategy":
        checker.check_children(root, root_name, STRATEGY)
    elif kind == "record":
        if len(root) != 1:
            checker.fail(root_name, "%d children, expected one record" % len(root))
        checker.check_children(root[0], root_name + "/" + root[0].tag, STRATEGY)
        root = root[0]
    else:
        names = [child.tag for child in root]
        if names != [name for name, _ in STRATEGY]:
            checker.fail(root_name, "children %s" % names)
        checker.check_children(root[0], root_name + "/GeneralFDM", GROUPS["GeneralFDM"])
        for child in root[1:]:
            profiles += checker.check_profiles(child, root_name + "/" + child.tag, GROUPS[child.tag])
    for where, text in expectations:
        element = root.find(where)
        if element is None:
            checker.fail(where, "missing")
        if (element.text or "") != text:
            checker.fail(where, "text %r, expected %r" % (element.text, text))
    print("OK root=Trev:%s elements=%d profiles=%d expectations=%d" %
          (root_name, checker.elements, profiles, len(expectations)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
