#!/usr/bin/env python3
"""Checks a saved printer-family profile file (.bpprof, plain XML) with xml.etree: root and
namespace, the order of the root's and the machine settings' children, and the number forms of the
elements whose form the file fixes. Prints one line "OK root=... profiles=..." or the first fault."""
import re
import sys
import xml.etree.ElementTree as ET

NS = "urn:Trevalis"
FOUR = re.compile(r"^-?\d+\.\d{4}$")
BOOL = ("true", "false")

ROOT_ORDER = ["DefaultProfiles", "MachineSettings", "Slicing", "Material", "BuildStrategy", "Support"]
MACHINE_ORDER = ["ExtruderConfiguration", "CommunicationConfiguration", "CustomCodes",
                 "BuildTimeEstimation", "JumpSpeed", "PlatformSetting"]
MATERIAL_ORDER = ["ExtrusionTemperature", "MasterExtrusionFactor", "BedTemperature", "BedTemperatureControl",
                  "DiameterFilament", "PrintSpeed", "FanControl", "CoolingStrategy", "Hopping", "Retraction",
                  "IdleOverride", "Density"]
STRATEGY_ORDER = ["Contours", "Upskin", "Downskin", "Infill", "FirstLayersOverride", "AuxiliaryStructure"]
SUPPORT_ORDER = ["Supports", "Skirt", "AdhesionStrategy"]
CONTOURS_ORDER = ["Compensation", "NumBorders", "Offset", "HatchingOrder", "PrintSpeedFactor", "ExtrusionFactor",
                  "ThinWall", "InfillFirst", "ContourOverlap", "StartPointRelocation"]
# Elements written with four decimals (D4 and L marks), by their path below a profile.
FOUR_DECIMALS = ["Contours/Compensation", "Contours/Offset", "Contours/ContourOverlap", "Infill/Density",
                 "Infill/LineDistance", "Supports/DistanceToPart", "Supports/LineDistance", "Supports/Offset",
                 "Supports/Roof/LineDistance", "Skirt/Extension",
                 "AdhesionStrategy/Raft/FinalRaftLayerTemperatureInPercent", "AdhesionStrategy/Raft/Base/Thickness",
                 "Retraction/Value", "Retraction/Speed", "IdleOverride/RetractionDistance"]
WORDS = {"Contours/HatchingOrder": ("InnerContourFirst", "OutsideContourFirst"),
         "Contours/InfillFirst": ("Infill First", "Before Infill")}


def fail(message):
    print("FAULT " + message)
    sys.exit(1)


def names(element):
    return [child.tag for child in element]


def check_group(group, order, label):
    profiles = 0
    children = list(group)
    if not children or children[0].tag != "Default":
        fail(label + ": first child is not Default")
    previous = None
    for child in children:
        if child.tag not in ("Default", "Profile"):
            fail(label + ": unexpected child " + child.tag)
        if child.tag == "Profile":
            profiles += 1
            name = child.get("Name")
            if not name or (child.get("ReadOnly") or "").strip() not in BOOL or (child.get("CanBeDeleted") or "").strip() not in BOOL:
                fail(label + ": profile attributes " + str(child.attrib))
            if previous is not None and name.encode() <= previous.encode():
                fail(label + ": profiles not in name order")
            previous = name
        if order and names(child) != order:
            fail(label + ": children " + str(names(child)))
        for path in FOUR_DECIMALS:
            for value in child.findall(path):
                if not FOUR.match(value.text or ""):
                    fail(label + ": " + path + " = " + repr(value.text))
        for path, words in WORDS.items():
            for value in child.findall(path):
                if value.text not in words:
                    fail(label + ": " + path + " = " + repr(value.text))
        for path in ("Contours",):
            for value in child.findall(path):
                if names(value) != CONTOURS_ORDER:
                    fail(label + ": Contours children " + str(names(value)))
    return profiles


def main():
    root = ET.parse(sys.argv[1]).getroot()
    if root.tag != "{%s}FabrivoBuildParameterFile" % NS:
        fail("root " + root.tag)
    if names(root) != ROOT_ORDER:
        fail("root children " + str(names(root)))
    machine = root.find("MachineSettings")
    if names(machine) != MACHINE_ORDER:
        fail("machine settings " + str(names(machine)))
    volume = machine.find("PlatformSetting/MaximumPrintVolume")
    if names(volume) != ["Width", "Depth", "Height"] or not all(FOUR.match(v.text or "") for v in volume):
        fail("print volume " + str([(v.tag, v.text) for v in volume]))
    parity = machine.find("CommunicationConfiguration/Parity").text
    if parity not in ("None", "Odd", "Even", "Mark", "Space"):
        fail("parity " + repr(parity))
    defaults = root.find("DefaultProfiles")
    if names(defaults) != ["SlicingProfile", "MaterialProfile", "BuildStrategyProfile", "SupportStrategyProfile"]:
        fail("default profiles " + str(names(defaults)))
    counts = []
    for tag, order in (("Slicing", None), ("Material", MATERIAL_ORDER), ("BuildStrategy", STRATEGY_ORDER),
                       ("Support", SUPPORT_ORDER)):
        counts.append("%s:%d" % (tag, check_group(root.find(tag), order, tag)))
    for default in root.findall("Slicing/Default"):
        if names(default)[:2] != ["BorderAccuracy", "ExportTrevQRXSlices"]:
            fail("slicing profile starts " + str(names(default)[:2]))
    strategy = root.find("Support/Default/AdhesionStrategy/Strategy").text
    if strategy not in ("None", "Brim", "Raft"):
        fail("adhesion strategy " + repr(strategy))
    print("OK root=FabrivoBuildParameterFile profiles=" + ",".join(counts))


if __name__ == "__main__":
    main()
