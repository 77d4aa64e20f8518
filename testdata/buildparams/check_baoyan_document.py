#!/usr/bin/env python3
"""Checks a saved Baoyan parameter document with xml.etree: the order of each strategy's parts, of the
platform content, of each G-code group and of "FirstLayerHeight"; and that the numbers given on the
command line parse back to the same float32 or double.

Usage: check_baoyan_document.py FILE [TAG:f|d:HEXBITS ...]. A TAG is looked up in the first "Default"
strategy. Prints "OK strategies=<count>" or the first fault, and exits non-zero on a fault.
"""
import struct
import sys
import xml.etree.ElementTree as ET

NS = '{urn:Trevalis}'

STRATEGY = ['Platform', 'Slicing', 'ToolPath']
SUPPORTS = ['SupportsEnabled', 'AngleThreshold', 'DraftAngle', 'DistanceToPart', 'XYExtension', 'PlatformHeight',
            'DrawBorder', 'SupportLineDistance', 'LineAngle', 'Offset', 'Roof']
ROOF = ['Enabled', 'NumLayers', 'Gap', 'Distance']
GROUPS = [
    ('SpeedExtrusion', ['SpeedJump', 'SpeedRetraction', 'SpeedContour', 'SpeedHatch', 'SpeedSupport',
                        'SpeedDownskin', 'SpeedUpskin', 'SpeedDownskinContour', 'SpeedUpskinContour',
                        'ExtrusionContour', 'ExtrusionHatch', 'ExtrusionSupport', 'ExtrusionBottom',
                        'ExtrusionDownskin', 'ExtrusionUpskin', 'ExtrusionDownskinContour',
                        'ExtrusionUpskinContour', 'RaftSpeed', 'RaftExtrusion', 'RaftFollowingSpeed',
                        'RaftFollowingExtrusion']),
    ('MachineInformation', ['NozzleSize', 'FilamentWidth']),
    ('Hopping', ['HopEnabled', 'HopThreshold', 'HopValue']),
    ('Retraction', ['RetractionEnabled', 'RetractionLength', 'RetractionThreshold']),
    ('BottomConnection', ['BottomSlices', 'NumBottomSlices', 'PercentBottomSlices']),
    ('Temperature', ['TemperatureNozzle', 'TemperatureBed', 'WaitForNozzleTemperature', 'WaitForBedTemperature',
                     'FinalRaftLayerTemperature']),
    ('Raft', ['RaftEnabled', 'RaftHeight', 'RaftFollowingHeight', 'RaftPartExtraDistance']),
    ('Skirt', ['SkirtEnabled', 'SkirtExtrusion', 'SkirtSpeed']),
    ('Custom', ['UseCustomGCode', 'CustomGCode', 'UseCustomEndGCode', 'CustomEndGCode']),
]
PLATFORM = ['Supports', 'EnableFileCompression', 'EnableTrevQRX', 'TrevQRXPerPart'] + [g for g, _ in GROUPS]


def names(element):
    return [child.tag[len(NS):] if child.tag.startswith(NS) else child.tag for child in element]


def fail(text):
    print(text)
    sys.exit(1)


def expect(element, wanted, where):
    got = names(element)
    if got != wanted:
        fail('%s: %s, expected %s' % (where, got, wanted))


def child(element, name):
    for c in element:
        if c.tag in (name, NS + name):
            return c
    fail('missing %s' % name)


def check_strategy(strategy, where):
    expect(strategy, STRATEGY, where)
    platform = child(strategy, 'Platform')
    expect(platform, PLATFORM, where + '/Platform')
    supports = child(platform, 'Supports')
    expect(supports, SUPPORTS, where + '/Supports')
    expect(child(supports, 'Roof'), ROOF, where + '/Roof')
    for group, elements in GROUPS:
        expect(child(platform, group), elements, where + '/' + group)
    first = names(child(strategy, 'Slicing'))
    if not first or first[-1] != 'FirstLayerHeight':
        fail('%s/Slicing ends with %s' % (where, first[-1:] or 'nothing'))
    expect(child(child(strategy, 'Slicing'), 'FirstLayerHeight'), ['FirstLayerPercentage', 'FirstNumLayers'],
           where + '/FirstLayerHeight')
    toolpath = names(child(strategy, 'ToolPath'))
    if toolpath[:2] != ['SortingOrder', 'VectorFilter']:
        fail('%s/ToolPath starts with %s' % (where, toolpath[:2]))


def find(element, tag):
    for e in element.iter():
        if e.tag in (tag, NS + tag):
            return e
    fail('no element %s' % tag)


def main():
    root = ET.parse(sys.argv[1]).getroot()
    if root.tag != NS + 'BaoyanBuildParameterFile':
        fail('root %s' % root.tag)
    expect(root, ['Shortcuts'], 'root')
    shortcuts = child(root, 'Shortcuts')
    tags = names(shortcuts)
    if not tags or tags[0] != 'Default' or any(t != 'Profile' for t in tags[1:]):
        fail('Shortcuts: %s' % tags)
    profiles = [p.get('Name') for p in shortcuts][1:]
    if profiles != sorted(profiles, key=lambda n: n.encode()):
        fail('profiles not in name order')
    for i, strategy in enumerate(shortcuts):
        check_strategy(strategy, tags[i] + str(i))
    default = child(shortcuts, 'Default')
    for wanted in sys.argv[2:]:
        tag, kind, bits = wanted.split(':')
        text = find(default, tag).text
        form = '<f' if kind == 'f' else '<d'
        got = struct.pack(form, float(text)).hex()
        if got != bits:
            fail('%s: %s gives %s, expected %s' % (tag, text, got, bits))
    print('OK strategies=%d' % len(tags))


main()
